// The player's intake of pipeline and decoder events, its tick, and what it draws over the video.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "VeltoGC.h"
#include "base/Log.h"
#include "base/VeltoTask.h"
#include "device/VeltoNetworkMonitor.h"
#include "device/VideoPlaneMapper.h"
#include "media/MMPlayer.h"

VELTO_LOG_MODULE("player")

namespace {

constexpr const char* kCodecNames[] = {"h261",      "h263",
                                       "h263p",     "h263i",
                                       "h264",      "vp8",
                                       "mp1",       "mp2",
                                       "mp3",       "mp3adu",
                                       "mp3on4",    "aac",
                                       "ac3",       "dts",
                                       "eac3",      "pcm_s16le",
                                       "pcm_s16be", "pcm_u16le",
                                       "pcm_u16be", "pcm_s8",
                                       "pcm_u8",    "pcm_mulaw",
                                       "pcm_alaw",  "pcm_s32le",
                                       "pcm_s32be", "pcm_u32le",
                                       "pcm_u32be", "pcm_s24le",
                                       "pcm_s24be", "pcm_u24le",
                                       "pcm_u24be", "pcm_s24daud",
                                       "pcm_zork",  "pcm_s16le_planar",
                                       "pcm_dvd",   "pcm_f32be",
                                       "pcm_f32le", "pcm_f64be",
                                       "pcm_f64le", "pcm_bluray",
                                       "pcm_lxf",   "vorbis",
                                       "mpeg4",     "hevc"};
static_assert(sizeof(kCodecNames) / sizeof(kCodecNames[0]) == 44);

constexpr const char* kOverlayWords[] = {"stop", "load", "loaded", "play", "pause", "eos", "unknow"};
constexpr int kNetLostTicks = 30;
// Samples that arrived this recently prove a working network, whatever the monitored interface says.
constexpr int64_t kArrivalProofMs = 1000;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void* MMPlayer::GetPagePrivate() {
    webview_t* view = m_client != nullptr ? m_client->GetWebView() : nullptr;
    return view != nullptr ? webview_get_private(view, 0) : nullptr;
}

bool MMPlayer::CanPlayType(const char* codec) {
    if (codec != nullptr) {
        for (const char* name : kCodecNames) {
            if (strcmp(name, codec) == 0) {
                return true;
            }
        }
    }
    VLOG_WRN("Codec[%s] is not supported\n", codec != nullptr ? codec : "");
    return false;
}

void MMPlayer::OnSinkEnough(ESSink* sink) {
    if (sink == static_cast<ESSink*>(&m_buffer)) {
        VLOG_DBG("Buffer enough\n");
        PostTask(new VeltoTask("buffer:enough", &MMPlayer::OnBufferEnough, this));
    }
}

void MMPlayer::OnSinkFull(ESSink* sink) {
    if (sink == static_cast<ESSink*>(&m_buffer)) {
        VLOG_DBG("Buffer full\n");
    } else {
        VLOG_DBG("Decoer overflow\n");
    }
}

void MMPlayer::OnSinkError(ESSink* sink) {
    if (m_dec_sink && m_client != nullptr) {
        m_client->notifyDecoderError();
    }
}

void MMPlayer::OnSourceError(ESSource* source) {
    if (m_dmx_source && m_client != nullptr) {
        m_client->notifyNetworkError();
    }
}

void MMPlayer::OnSourceEmpty(ESSource* source) {
    if (source == static_cast<ESSource*>(&m_buffer)) {
        PostTask(new VeltoTask("buffer-underflow", &MMPlayer::DoOnBufferUnderflow, this));
    }
}

void MMPlayer::OnSourceBuffered(ESSource* source) {
    if (source == static_cast<ESSource*>(&m_buffer)) {
        PostTask(new VeltoTask("buffer-ready", &MMPlayer::DoOnBufferReady, this));
    }
}

void MMPlayer::OnEvent(int code) {
    VLOG_OUT("OnEvent(%d)\n", code);
    switch (code) {
        case kDecoderFlushed:
        case kDecoderFlushedAll:
            PostTask(new VeltoTask("decoder-flushed", &MMPlayer::OnFlushed, this));
            break;
        case kDecoderPlayAck:
        case kDecoderPauseAck:
            PostTask(new VeltoTask("decoder-trickack", &MMPlayer::OnDecoderTrickAck, this));
            break;
        case kDecoderError:
        case kDecoderFatal:
            PostTask(new VeltoTask("decoder-error", &MMPlayer::OnDecoderError, this));
            break;
        case kDecoderFinished:
            PostTask(new VeltoTask("decoder-finished", &MMPlayer::OnDecoderFinished, this));
            break;
        case kDecoderAudioState:
            PostTask(new VeltoTask("decoder-AudioStateChanged", &MMPlayer::OnAudioStateChanged, this));
            break;
        case kDecoderPictureShown:
            PostTask(new VeltoTask("decoder-picture", &MMPlayer::OnPictureShown, this));
            break;
        default:
            break;
    }
}

void MMPlayer::OnBufferEnough() {
    VT_ASSERT_ON_RUNNER(*this);
    if (m_buffer.Enough()) {
        VLOG_DBG("Buffer is enough, start playback on needed\n");
        DoOnBufferEnough();
    } else {
        VLOG_ERR("Buffer has been flushed and skip this event\n");
    }
}

void MMPlayer::OnFlushed() {
    VT_ASSERT_ON_RUNNER(*this);
    DisableReportPosition();
    if (!m_decoder) {
        return;
    }
    VLOG_DBG("MMPlayer[%p]::Flush bufferred PTS\n", static_cast<void*>(this));
    uint32_t pts = 0, last = 0;
    while (m_decoder->GetCurrentPTS(&pts) && pts != last) {
        last = pts;
        m_position = pts / 1000.0;
    }
    VLOG_DBG("MMPlayer[%p]::Flush bufferred PTS...OK\n", static_cast<void*>(this));
}

void MMPlayer::OnDecoderTrickAck() {
    VT_ASSERT_ON_RUNNER(*this);
    if (m_cur_state == STATE_PLAY) {
        EnableReportPosition();
    }
}

void MMPlayer::OnDecoderError() {
    VT_ASSERT_ON_RUNNER(*this);
    m_client->notifyDecoderError();
    // A picture that failed to decode never shows: the seek that waits for it is over all the same.
    OnPictureShown();
}

void MMPlayer::OnDecoderFinished() {
    VT_ASSERT_ON_RUNNER(*this);
    m_client->notifyEOS();
    DisableReportPosition();
}

void MMPlayer::OnAudioStateChanged() {
    VT_ASSERT_ON_RUNNER(*this);
    if (!m_decoder) {
        return;
    }
    bool mute = false;
    double volume = 0.5;
    m_decoder->GetVolMute(&mute);
    m_decoder->GetVolume(&volume);
    VLOG_DBG("OnAudioStateChanged volume : %f  mute: %d\n", volume, mute);
    m_client->notifyVolumeChange(volume, mute);
}

void MMPlayer::DoSetWindow(int x, int y, int w, int h) {
    VT_ASSERT_ON_RUNNER(*this);
    const VideoPlaneMapper& plane = VideoPlaneMapper::Instance();
    const double rx = plane.GetXRatio();
    const double ry = plane.GetYRatio();
    m_window[0] = int32_t(x * rx);
    m_window[1] = int32_t(y * ry);
    m_window[2] = int32_t(w * rx);
    m_window[3] = int32_t(h * ry);
    if (m_decoder) {
        VLOG_DBG("this(%p), window(%d,%d,%d*%d)\n", static_cast<void*>(this), m_window[0], m_window[1],
                 m_window[2], m_window[3]);
        m_decoder->SetWindow(m_window[0], m_window[1], m_window[2], m_window[3]);
    }
}

void MMPlayer::DoSetVolume(double volume) {
    VT_ASSERT_ON_RUNNER(*this);
    if (m_decoder) {
        m_decoder->SetVolume(volume);
    }
}

void MMPlayer::DoSetVolMute(bool mute) {
    VT_ASSERT_ON_RUNNER(*this);
    if (m_decoder) {
        m_decoder->SetVolMute(mute);
    }
}

void MMPlayer::OnMsgProcessed() {
    VT_ASSERT_ON_RUNNER(*this);
    if (m_dec_sink) {
        m_dec_sink->Broadcast();
    }
    if (VeltoLogModule().IsEnabled(LogLevel::Dbg)) {
        m_buffer.DumpStatus();
    }
    if (m_underrunWatched && m_cur_state == STATE_PLAY && DecoderStarving()) {
        EnterBuffering();
    }
    CheckNetworkConnect();
    if (m_mmdebug_show) {
        DoNotifyMMDebug();
    }
    ReportPosition();
}

void MMPlayer::ReportPosition() {
    if (!IsReportPosition() || !m_decoder) {
        return;
    }
    uint32_t pts = 0;
    m_decoder->GetCurrentPTS(&pts);
    const double now = pts / 1000.0;
    if (now != m_position) {  // always so while the position is NaN
        VLOG_LOG("Normal position: %f -> %f\n", m_position.load(), now);
        m_position = now;
        m_client->notifyPosition(now);
        m_pos_reported = true;
    } else if (!m_pos_reported) {
        VLOG_LOG("Seek position: %f\n", m_seek_pos.load());
        m_client->notifyPosition(m_seek_pos);
    }
}

void MMPlayer::CheckNetworkConnect() {
    const uint64_t received = m_buffer.Received();
    const int64_t now = NowMs();
    if (received != m_received) {
        m_received = received;
        m_arrivalMs = now;
    }
    if (!m_buffering) {
        return;
    }
    // The monitor watches one interface, and the stream may come over another.
    const bool connected = VeltoNetworkMonitor::Instance().IsConnected() ||
                           (m_arrivalMs != 0 && now - m_arrivalMs < kArrivalProofMs);
    if (connected != m_net_connected) {
        m_net_lost_ticks = 0;
        m_net_connected = connected;
        if (connected && m_demuxer && m_decoder) {
            // Before its first picture the position is not known: the stream then starts again.
            const double position = std::isfinite(m_position.load()) ? m_position.load() : 0.0;
            m_demuxer->Seek(position * 1000000.0);
            m_decoder->Flush();
            DemuxerPipelineStart();
        } else if (!connected) {
            DemuxerPipelineStop();
        }
    }
    DoNotifyNetWorkSpeed();
    if (connected) {
        return;
    }
    // Lost for good: said once, not at every tick that follows.
    if (m_net_lost_ticks <= kNetLostTicks + 1) {
        if (m_client != nullptr && m_net_lost_ticks == kNetLostTicks + 1) {
            m_client->notifyNetworkError();
        }
        ++m_net_lost_ticks;
    }
}

void MMPlayer::DoNotifyMMDebug() {
    PostRepaint(0, 0, 300, 120);
}

void MMPlayer::DoNotifyNetWorkSpeed() {
    const VideoPlaneMapper& plane = VideoPlaneMapper::Instance();
    // The label's box: the window's middle, two thirds down, in page pixels.
    const int32_t middle = m_window[2] / 2;
    const int32_t twoThirds = 2 * m_window[3] / 3;
    PostRepaint(int(middle / plane.GetXRatio() - 60), int(twoThirds / plane.GetYRatio() - 20), 120, 40);
}

void MMPlayer::PostRepaint(int x, int y, int w, int h) {
    VeltoClient* client = m_client;
    m_msg_source.PostMsg(
        new VeltoTask("repaint", [client, x, y, w, h] { client->invalidateRect(x, y, w, h); }));
}

void MMPlayer::onPaint(VeltoGC* gc, int x, int y, int width, int height) {
    if (gc == nullptr) {
        return;
    }
    char text[64];
    if (m_buffering && m_net_lost_ticks < kNetLostTicks) {
        const int32_t speed = VeltoNetworkMonitor::Instance().GetNetSpeed();
        if (speed < 1024) {
            snprintf(text, sizeof(text), "%d B/s", speed);
        } else if (speed < 1048576) {
            snprintf(text, sizeof(text), "%d KB/s", speed / 1024);
        } else {
            snprintf(text, sizeof(text), "%.1f MB/s", speed / 1048576.0);
        }
        gc->DrawText(x + width / 2 - 60, y + (2 * height) / 3 - 20, text, 24, -1, 255, 0xFF000000, 0, 0, 0);
    }
    if (!m_mmdebug_show) {
        return;
    }
    char lines[5][64];
    char name[30] = {};
    VeltoNetworkMonitor& monitor = VeltoNetworkMonitor::Instance();
    monitor.GetNetworkTypeName(name);
    const int32_t speed = monitor.GetNetSpeed();
    if (speed > 1048575) {
        snprintf(lines[0], sizeof(lines[0]), "%s : %.1f MB/s", name, speed / 1048576.0);
    } else if (speed >= 1024) {
        snprintf(lines[0], sizeof(lines[0]), "%s : %d KB/s", name, speed / 1024);
    } else if (monitor.IsConnected()) {
        snprintf(lines[0], sizeof(lines[0]), "%s : %d B/s", name, speed);
    } else {
        snprintf(lines[0], sizeof(lines[0]), "%s : Disconnect", name);
    }
    snprintf(lines[1], sizeof(lines[1]), "Resolution : %d x %d ", m_width.load(), m_height.load());
    snprintf(lines[2], sizeof(lines[2]), "Duration : %f", m_duration.load());
    snprintf(lines[3], sizeof(lines[3]), "Position : %f", m_position.load());
    if (m_seeking) {
        snprintf(lines[4], sizeof(lines[4]), "Play state : seek to %.2f", m_seek_pos.load());
    } else if (m_buffering) {
        snprintf(lines[4], sizeof(lines[4]), "Play state : buffering");
    } else {
        const int32_t state = m_cur_state;
        snprintf(lines[4], sizeof(lines[4]), "Play state : %s",
                 kOverlayWords[state >= 0 && state <= 6 ? state : 6]);
    }
    for (int k = 0; k < 5; ++k) {
        gc->DrawText(x, y + k * 23, lines[k], 20, -1, 255, 0xFF000000, 0, 0, 0);
    }
}
