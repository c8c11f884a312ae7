#pragma once

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "BoardProtocol.h"

namespace board {

/// Plays the board's sound output: through the sound card when the board has a window and a card
/// answers, otherwise by the clock alone. Either way the samples are taken at their real rate, so that
/// their writer is paced as by hardware.
///
/// Start and Stop come from the board's serving thread; the samples are taken on the sound card's thread
/// or on a clock thread of the output's own, which runs only while the output is open.
class SoundOutput {
public:
    SoundOutput(Shared& shared, const int16_t* ring) : m_shared(shared), m_ring(ring) {}
    ~SoundOutput() { Stop(); }
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    /// The window's board plays what it takes. Set while nothing serves the board; turning it off closes
    /// the output, before the window takes SDL down.
    void SetAudible(bool audible) {
        if (!audible) {
            Stop();
        }
        m_audible = audible;
    }

    /// Opens the output with empty counts; false for a rate or channel count that no card takes.
    bool Start(uint32_t rate, uint32_t channels);
    /// Closes the output; what was not played yet is dropped.
    void Stop();

private:
    static void OnCard(void* self, Uint8* stream, int bytes);
    bool OpenCard(uint32_t rate, uint32_t channels);
    void RunClock(uint32_t rate, uint32_t channels);
    /// Marks up to `samples` as played and copies them to `out` at the output's volume, when given.
    uint64_t Take(uint64_t samples, int16_t* out);

    Shared& m_shared;
    const int16_t* m_ring;  // kSoundRingSamples samples in the board's memory
    bool m_audible = false;
    uint32_t m_channels = 0;
    SDL_AudioDeviceID m_card = 0;
    std::thread m_clock;

    std::mutex m_mutex;  // guards m_open, with m_wake
    std::condition_variable m_wake;
    bool m_open = false;
};

}  // namespace board
