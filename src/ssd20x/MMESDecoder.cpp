#include "ssd20x/MMESDecoder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/Log.h"

VELTO_LOG_MODULE("mmesdcd")

namespace {

constexpr int32_t kVideoSampleBytes = 1048576;
constexpr int32_t kVideoFrames = 7;
constexpr int32_t kAudioSampleBytes = 65536;
constexpr int32_t kAudioFrames = 100;
constexpr int32_t kFullBelow = 1024;

}  // namespace

MMDecoder* CreateMMESDecoder(MMDecoderClient* client) {
    return new MMESDecoder(client);
}

MMESDecoder::~MMESDecoder() {
    Term();
    m_video.reset();
    m_audio.reset();
    m_video_sink.reset();
    m_audio_sink.reset();
}

bool MMESDecoder::Init(MMAudioCodec& audio, MMVideoCodec& video) {
    VT_AutoLock lock(m_mutex);
    if (m_state != DEC_STATE_NONE) {
        VLOG_ERR("Re-init decoder\n");
        return false;
    }
    m_video = std::make_unique<MMStreamDcod>(0, video.codecName, video.frameDuration, kVideoSampleBytes,
                                             kVideoFrames);
    // An output only for a stream that the content has: one made with no picture size fails its set-up half
    // way and leaves the scaler channel made, which the next player's set-up could then not make.
    if (!video.codecName.empty()) {
        m_video_sink = std::make_unique<VideoSink>(0, 0, video.width, video.height);
    }
    m_video->Init(
        0, m_video_sink.get(), [this](int value) { VideoDecoderEvent(value); }, &video);
    m_audio = std::make_unique<MMStreamDcod>(0, audio.codecName, audio.frameDuration, kAudioSampleBytes,
                                             kAudioFrames);
    if (!audio.codecName.empty()) {
        m_audio_sink = std::make_unique<AudioSink>();
    }
    m_audio->Init(
        0, m_audio_sink.get(), [this](int value) { AudioDecoderEvent(value); }, &audio);
    // Content with nothing this decoder can play is an error, not a silent black picture.
    m_videoActive = m_video->IsInited();
    m_audioActive = m_audio->IsInited();
    m_inited = m_videoActive || m_audioActive;
    m_video_ended = m_audio_ended = m_endReported = false;
    m_state = m_inited ? DEC_STATE_STOPPED : DEC_STATE_NONE;
    if (!m_inited) {
        VLOG_ERR("No stream to decode: video(%s), audio(%s)\n", video.codecName.c_str(),
                 audio.codecName.c_str());
        m_client->OnEvent(kDecoderError);
    }
    return m_inited;
}

void MMESDecoder::StopStreams() {
    if (m_audio_sink) {
        m_audio_sink->SetAborted(true);
    }
    m_audio->Stop();
    m_video->Stop();
    if (m_audio_sink) {
        m_audio_sink->SetAborted(false);
    }
}

void MMESDecoder::FlushStreams() {
    m_audio->Flush();
    m_video->Flush();
}

bool MMESDecoder::Term() {
    VT_AutoLock lock(m_mutex);
    if (m_state == DEC_STATE_NONE) {
        VLOG_DBG("Decoder is not inited\n");
        return false;
    }
    if (m_audio_sink) {
        m_audio_sink->SetAborted(true);
    }
    m_video.reset();
    m_audio.reset();
    if (m_audio_sink) {
        m_audio_sink->SetAborted(false);
    }
    m_state = DEC_STATE_NONE;
    m_inited = false;
    m_video_ended = m_audio_ended = m_endReported = false;
    return true;
}

bool MMESDecoder::Play() {
    VT_AutoLock lock(m_mutex);
    switch (m_state) {
        case DEC_STATE_STOPPED:
            m_audio->Start(0);
            m_video->Start(0);
            m_state = DEC_STATE_PLAYING;
            m_client->OnEvent(kDecoderAudioState);
            m_client->OnEvent(kDecoderPlayAck);
            return true;
        case DEC_STATE_PLAYING:
            VLOG_WRN("Duplicate call of Play\n");
            return true;
        default:
            VLOG_ERR("Invalid decoder state\n");
            return false;
    }
}

bool MMESDecoder::Pause() {
    VT_AutoLock lock(m_mutex);
    switch (m_state) {
        case DEC_STATE_NONE:
            VLOG_ERR("Decoder is not inited\n");
            return false;
        case DEC_STATE_STOPPED:
            VLOG_WRN("Decoder is stopped\n");
            return true;
        case DEC_STATE_PLAYING:
            m_audio->Pause();
            m_video->Pause();
            m_state = DEC_STATE_PAUSED;
            m_client->OnEvent(kDecoderPauseAck);
            return true;
        default:
            VLOG_WRN("Duplicate call of Pause\n");
            return true;
    }
}

bool MMESDecoder::Resume() {
    VT_AutoLock lock(m_mutex);
    switch (m_state) {
        case DEC_STATE_NONE:
            VLOG_ERR("Decoder is not inited\n");
            return false;
        case DEC_STATE_STOPPED:
            VLOG_WRN("Decoder is stopped\n");
            return false;
        case DEC_STATE_PLAYING:
            VLOG_WRN("Decoder is playing\n");
            return true;
        default:
            m_audio->Resume();
            m_video->Resume();
            m_state = DEC_STATE_PLAYING;
            m_client->OnEvent(kDecoderPauseAck);
            m_client->OnEvent(kDecoderPlayAck);
            return true;
    }
}

bool MMESDecoder::Stop() {
    VT_AutoLock lock(m_mutex);
    switch (m_state) {
        case DEC_STATE_NONE:
            VLOG_ERR("Decoder is not inited\n");
            return false;
        case DEC_STATE_STOPPED:
            VLOG_WRN("Duplicate call of Stop\n");
            return true;
        default:
            StopStreams();
            m_state = DEC_STATE_STOPPED;
            m_video_ended = m_audio_ended = m_endReported = false;
            return true;
    }
}

bool MMESDecoder::Flush() {
    VT_AutoLock lock(m_mutex);
    switch (m_state) {
        case DEC_STATE_NONE:
            VLOG_ERR("Decoder is not inited\n");
            return false;
        case DEC_STATE_STOPPED:
            m_client->OnEvent(kDecoderFlushed);
            return true;
        case DEC_STATE_PLAYING:
            VLOG_WRN("Flush decoder while it is playing\n");
            [[fallthrough]];
        default:
            FlushStreams();
            m_state = DEC_STATE_PAUSED;
            m_video_ended = m_audio_ended = m_endReported = false;
            m_client->OnEvent(kDecoderFlushed);
            return true;
    }
}

bool MMESDecoder::ShowNextPicture() {
    VT_AutoLock lock(m_mutex);
    if (m_state != DEC_STATE_PAUSED) {
        VLOG_ERR("No picture to show while not paused\n");
        return false;
    }
    m_audio->Preview(false);
    if (!m_videoActive || !m_video->Preview(true)) {
        m_client->OnEvent(kDecoderPictureShown);  // sound alone: nothing to wait for
    }
    return true;
}

bool MMESDecoder::Inject(MMSample* taken) {
    MMSamplePtr sample(taken);  // the decoder's, whatever the answer
    VT_AutoLock lock(m_mutex);
    if (m_state == DEC_STATE_NONE) {
        VLOG_ERR("Decoder not inited\n");
        return false;
    }
    if (sample->IsEOS()) {
        VLOG_DBG("EOS sample\n");
        m_video->SetEOS();
        m_audio->SetEOS();
        return true;
    }
    switch (sample->GetStreamType()) {
        case StreamType::Video:
            if (!m_video_ended) {
                return m_video->PushSample(std::move(sample));
            }
            VLOG_ERR("Unexpected video sample\n");
            break;
        case StreamType::Audio:
            if (!m_audio_ended) {
                return m_audio->PushSample(std::move(sample));
            }
            VLOG_ERR("Unexpected audio sample\n");
            break;
        default:
            VLOG_ERR("Invalid sample type:%d\n", int(sample->GetStreamType()));
            break;
    }
    return false;
}

bool MMESDecoder::SetEOS(int32_t type) {
    VT_AutoLock lock(m_mutex);
    if (m_state == DEC_STATE_NONE) {
        VLOG_ERR("Decoder not inited\n");
        return false;
    }
    if (type == 0) {
        m_video->SetEOS();
    } else if (type == 1) {
        m_audio->SetEOS();
    } else {
        VLOG_ERR("Invalid stream type:%d\n", type);
        return false;
    }
    return true;
}

bool MMESDecoder::SetWindow(int32_t x, int32_t y, int32_t w, int32_t h) {
    VT_AutoLock lock(m_mutex);
    if (m_state == DEC_STATE_NONE) {
        VLOG_ERR("Decoder not inited\n");
        return false;
    }
    VLOG_DBG(" window [%d,%d,%d,%d]\n", x, y, w, h);
    return m_video_sink ? m_video_sink->SetWindow(x, y, w, h) : true;
}

bool MMESDecoder::GetCurrentPTS(uint32_t* out) {
    VT_AutoLock lock(m_mutex);
    int64_t audio = 0, video = 0;
    if (m_audio && !m_audio->GetCurrentPTS(audio)) {
        VLOG_DBG("Failed to get audio pts\n");
    }
    if (m_video) {
        m_video->GetCurrentPTS(video);
    }
    const int64_t pts = std::max(audio, video);
    *out = uint32_t(pts < 0 ? 0 : pts);
    return true;
}

bool MMESDecoder::StreamFull(MMStreamDcod* stream) {
    int32_t capacity = 0, free = 0;
    // A stream that is not set up takes nothing, so it never holds the other back.
    return stream != nullptr && stream->GetBufferStatus(capacity, free) && free < kFullBelow;
}

bool MMESDecoder::CheckBufferFull(BufferKind kind) {
    VT_AutoLock lock(m_mutex);
    if (m_state == DEC_STATE_NONE) {
        VLOG_DBG("Decoder not inited\n");
        return true;
    }
    bool full = false;
    if (kind == BufferKind::Video || kind == BufferKind::Both) {
        full = full || StreamFull(m_video.get());
    }
    if (kind == BufferKind::Audio || kind == BufferKind::Both) {
        full = full || StreamFull(m_audio.get());
    }
    return full;
}

bool MMESDecoder::GetBufferSize(BufferKind kind, int32_t* capacity, int32_t* free) {
    VT_AutoLock lock(m_mutex);
    if (m_state == DEC_STATE_NONE) {
        VLOG_ERR("Decoder not inited\n");
        return false;
    }
    MMStreamDcod* stream = kind == BufferKind::Video   ? m_video.get()
                           : kind == BufferKind::Audio ? m_audio.get()
                                                       : nullptr;
    if (kind == BufferKind::Both) {
        return false;
    }
    *capacity = *free = 0;
    if (stream != nullptr) {
        stream->GetBufferStatus(*capacity, *free);
    }
    return true;
}

bool MMESDecoder::SetVolume(double volume) {
    VT_AutoLock lock(m_mutex);
    if (m_state == DEC_STATE_NONE) {
        VLOG_ERR("Decoder not inited\n");
        return false;
    }
    if (std::isnan(volume)) {
        VLOG_ERR("Refused volume: not a number\n");
        return false;
    }
    if (!m_audio_sink) {
        return true;
    }
    // A page's number, whatever it is: 0 to 1 is −60 to +30 dB, and the ends hold beyond.
    const int db = int(std::clamp(volume, 0.0, 1.0) * 100 * 0.9 - 60);
    VLOG_DBG("Set Volume:%d\n", db);
    return m_audio_sink->SetVolume(db);
}

bool MMESDecoder::GetVolume(double* volume) {
    VT_AutoLock lock(m_mutex);
    if (m_state == DEC_STATE_NONE) {
        VLOG_ERR("Decoder not inited\n");
        return false;
    }
    if (m_audio_sink) {
        int db = 0;
        m_audio_sink->GetVolume(&db);
        *volume = (db + 60) / 90.0;
        VLOG_DBG("GetVolume %f\n", *volume);
    }
    return true;
}

bool MMESDecoder::SetVolMute(bool mute) {
    VT_AutoLock lock(m_mutex);
    if (m_state == DEC_STATE_NONE) {
        VLOG_ERR("Decoder not inited\n");
        return false;
    }
    return m_audio_sink ? m_audio_sink->SetVolMute(mute) : true;
}

bool MMESDecoder::GetVolMute(bool* mute) {
    VT_AutoLock lock(m_mutex);
    if (m_state == DEC_STATE_NONE) {
        VLOG_ERR("Decoder not inited\n");
        return false;
    }
    return m_audio_sink ? m_audio_sink->GetVolMute(mute) : true;
}

void MMESDecoder::VideoDecoderEvent(int value) {
    StreamEvent(true, value);
}

void MMESDecoder::AudioDecoderEvent(int value) {
    StreamEvent(false, value);
}

void MMESDecoder::StreamEvent(bool video, int value) {
    if (value == kStreamEnded) {
        VLOG_DBG(video ? "Video decode done" : "Audio decode done");
        (video ? m_video_ended : m_audio_ended) = true;
        // The content ends once, when every stream that was set up has shown its end; the two streams'
        // threads may get here together, and only one of them reports it.
        const bool all = (!m_videoActive || m_video_ended) && (!m_audioActive || m_audio_ended);
        if (all && !m_endReported.exchange(true)) {
            m_client->OnEvent(kDecoderFinished);
        }
    } else if (value == kStreamPictureShown) {
        m_client->OnEvent(kDecoderPictureShown);
    } else if (value == kStreamDecodeError) {
        VLOG_ERR(video ? "Video decode error" : "Audeo decode error");
        m_client->OnEvent(kDecoderError);
    }
}
