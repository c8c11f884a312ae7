#pragma once

/// The SSD20X's decoder of one video and one audio elementary stream, each with its own stream path and
/// sink, turning the streams' reports into decoder events: the end once, when every stream set up has ended.
///
/// Every operation holds the decoder's lock, events included. The streams' end reports set atomic flags
/// and send their event outside the lock, so that they never wait for an operation that waits for them.

#include <atomic>
#include <memory>

#include "base/Lock.h"
#include "media/MMDecoder.h"
#include "ssd20x/AudioSink.h"
#include "ssd20x/MMStreamDcod.h"
#include "ssd20x/VideoSink.h"

enum DecoderState : int32_t {
    DEC_STATE_NONE = 0,
    DEC_STATE_STOPPED = 1,
    DEC_STATE_PLAYING = 2,
    DEC_STATE_PAUSED = 3,
};

class MMESDecoder : public MMDecoder {
public:
    explicit MMESDecoder(MMDecoderClient* client) : m_client(client) {}
    ~MMESDecoder() override;

    /// False when neither stream can be decoded: the player then reports a decoder error.
    bool Init(MMAudioCodec& audio, MMVideoCodec& video) override;
    bool Term() override;
    bool Play() override;
    bool Stop() override;
    bool Pause() override;
    bool Resume() override;
    bool Flush() override;
    bool ShowNextPicture() override;
    bool Inject(MMSample* sample) override;
    bool SetEOS(int32_t type) override;
    bool SetWindow(int32_t x, int32_t y, int32_t w, int32_t h) override;
    bool GetCurrentPTS(uint32_t* out) override;
    bool CheckBufferFull(BufferKind kind) override;
    bool GetBufferSize(BufferKind kind, int32_t* capacity, int32_t* free) override;
    bool SetVolume(double volume) override;
    bool GetVolume(double* volume) override;
    bool SetVolMute(bool mute) override;
    bool GetVolMute(bool* mute) override;
    DecoderState State() {
        VT_AutoLock lock(m_mutex);
        return DecoderState(m_state);
    }

private:
    /// What each stream decoder tells: its end, or a frame that failed to decode.
    void VideoDecoderEvent(int value);
    void AudioDecoderEvent(int value);
    void StreamEvent(bool video, int value);
    void StopStreams();
    void FlushStreams();
    static bool StreamFull(MMStreamDcod* stream);

    MMDecoderClient* m_client;  // not owned
    VT_Mutex m_mutex;           // held for every operation
    std::unique_ptr<VideoSink> m_video_sink;
    std::unique_ptr<AudioSink> m_audio_sink;
    std::unique_ptr<MMStreamDcod> m_video;
    std::unique_ptr<MMStreamDcod> m_audio;
    bool m_inited = false;
    std::atomic<bool> m_videoActive{false};  // the stream was set up: its end counts
    std::atomic<bool> m_audioActive{false};
    std::atomic<bool> m_video_ended{false};
    std::atomic<bool> m_audio_ended{false};
    std::atomic<bool> m_endReported{false};  // kDecoderFinished sent for this run of the streams
    int32_t m_state = DEC_STATE_NONE;
};
