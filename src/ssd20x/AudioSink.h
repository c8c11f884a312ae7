#pragma once

#include <atomic>

#include "ssd20x/MMFrameSink.h"

/// Plays the PCM of audio frames on the audio output. Brings the output up when made and down when deleted.
/// `Output` on the display thread, the volume operations on the player's; `Abort` from any thread ends a
/// wait for room in the output, for a stop.
class AudioSink : public MMFrameSink {
public:
    AudioSink();
    ~AudioSink() override;

    bool Output(MMFrame* frame) override;
    /// dB from -60 to 30; values outside are clamped.
    bool SetVolume(int db);
    bool GetVolume(int* db);
    bool SetVolMute(bool mute);
    bool GetVolMute(bool* mute);
    /// While set, a full output drops the rest of the frame in hand instead of waiting.
    void SetAborted(bool aborted) { m_aborted = aborted; }

private:
    std::atomic<bool> m_aborted{false};
};
