// The player's commands and its state machine, all on the runner thread.
#include "media/MMPlayer.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <memory>
#include <utility>

#include "base/Log.h"
#include "base/ObjectTracer.h"
#include "base/VeltoTask.h"
#include "device/VideoPlaneMapper.h"

VELTO_LOG_MODULE("player")

namespace {

// Content the decoder holds beyond what it shows, in seconds, below which a low buffer is an underrun.
constexpr double kStarvingAheadS = 1.0;

constexpr const char* kStateNames[] = {"STOPPED", "LOADING", "LOADED", "PLAYING", "PAUSED", "FINISH", "NULL"};

const char* StateName(int32_t state) {
    return state >= 0 && state <= STATE_NULL ? kStateNames[state] : "UNKNWON";
}

}  // namespace

MMPlayer* CreateMMPlayer(VeltoClient* client, MMPlayerParts parts) {
    return new MMPlayer(client, std::move(parts));
}

MMPlayer::MMPlayer(VeltoClient* client, MMPlayerParts parts)
    : m_position(std::nan("")),
      m_seek_pos(std::nan("")),
      m_mmdebug_show(getenv("VELTO_MM_DEBUG") != nullptr),
      m_client(client),
      m_parts(std::move(parts)),
      m_buffer(m_parts.bufferMax, m_parts.bufferHigh, m_parts.bufferLow) {
    const VideoPlaneMapper& plane = VideoPlaneMapper::Instance();
    m_window[0] = m_window[1] = 0;
    m_window[2] = plane.GetVideoWidth();
    m_window[3] = plane.GetVideoHeight();
}

MMPlayer::~MMPlayer() {
    VLOG_DBG("this(%p)\n", static_cast<void*>(this));
    stop();
    PostQuit();
    WaitQuit();
    m_demuxer.reset();
    ObjectTracer::Instance().Dump();
    VLOG_DBG("this(%p), ok\n", static_cast<void*>(this));
}

void MMPlayer::RunTaskOnNeeded() {
    if (!IsRunning()) {
        VLOG_DBG("Run task...\n");
        Run("player");
    }
}

void MMPlayer::Post(const char* name, void (MMPlayer::*handler)()) {
    RunTaskOnNeeded();
    PostTask(new VeltoTask(name, handler, this));
}

bool MMPlayer::load(const std::string& url) {
    VLOG_DBG("load(%s)\n", url.c_str());
    // The engine answers on the main loop only: the agent travels with the task.
    webview_t* view = m_client != nullptr ? m_client->GetWebView() : nullptr;
    const char* agent = view != nullptr ? webview_get_useragent(view) : nullptr;
    RunTaskOnNeeded();
    PostTask(new VeltoTask("load", &MMPlayer::DoLoad, this, url, std::string(agent != nullptr ? agent : "")));
    return true;
}

bool MMPlayer::play() {
    Post("play", &MMPlayer::DoPlay);
    return true;
}

bool MMPlayer::pause() {
    Post("pause", &MMPlayer::DoPause);
    return true;
}

bool MMPlayer::resume() {
    Post("resume", &MMPlayer::DoResume);
    return true;
}

bool MMPlayer::stop() {
    ++m_abort_count;
    Post("stop", &MMPlayer::DoStop);
    return true;
}

bool MMPlayer::StopAndWait(int limitMs) {
    stop();
    // Tasks run in order: this one runs once the stop has, maybe after the caller stopped waiting.
    auto stopped = std::make_shared<std::promise<void>>();
    std::future<void> done = stopped->get_future();
    PostTask(new VeltoTask("stopped", [stopped] { stopped->set_value(); }));
    if (done.wait_for(std::chrono::milliseconds(limitMs)) == std::future_status::ready) {
        return true;
    }
    VLOG_ERR("MMPlayer[%p] still busy after %d ms: its stop comes later\n", static_cast<void*>(this),
             limitMs);
    return false;
}

bool MMPlayer::setPosition(double seconds) {
    // A position that is no number or infinite has nowhere to go.
    if (!std::isfinite(seconds)) {
        VLOG_ERR("Refused position %f\n", seconds);
        return false;
    }
    DisableReportPosition();
    RunTaskOnNeeded();
    PostTask(new VeltoTask("seek", &MMPlayer::DoSeek, this, seconds * 1000000.0));
    return true;
}

// The window and the audio commands may come before any other: they start the runner too.
bool MMPlayer::setWindow(int x, int y, int width, int height) {
    RunTaskOnNeeded();
    PostTask(new VeltoTask("window", &MMPlayer::DoSetWindow, this, x, y, width, height));
    return true;
}

bool MMPlayer::setVolume(double volume) {
    RunTaskOnNeeded();
    PostTask(new VeltoTask("Volume", &MMPlayer::DoSetVolume, this, volume));
    return true;
}

bool MMPlayer::setMute(bool mute) {
    RunTaskOnNeeded();
    PostTask(new VeltoTask("VolMute", &MMPlayer::DoSetVolMute, this, mute));
    return true;
}

void MMPlayer::SetCurState(const char* change, PlayerState state) {
    const int32_t old = m_cur_state.exchange(state);
    DebugState(change, old, state, m_pnd_state, m_pnd_state);
}

void MMPlayer::SetPndState(const char* change, PlayerState state) {
    const int32_t old = m_pnd_state.exchange(state);
    DebugState(change, m_cur_state, m_cur_state, old, state);
}

void MMPlayer::DebugState(const char* change, int32_t oldCur, int32_t newCur, int32_t oldPnd,
                          int32_t newPnd) {
    VLOG_DBG("MMPlayer[%p]::ChangeState(%s)::cur(%s -> %s), pnd(%s -> %s)\n", static_cast<void*>(this),
             change, StateName(oldCur), StateName(newCur), StateName(oldPnd), StateName(newPnd));
}

void MMPlayer::DisableReportPosition() {
    VT_AutoLock lock(m_mutex);
    m_report_pos = false;
}

void MMPlayer::EnableReportPosition() {
    VT_AutoLock lock(m_mutex);
    m_report_pos = true;
}

bool MMPlayer::IsReportPosition() {
    VT_AutoLock lock(m_mutex);
    return m_report_pos;
}

std::string MMPlayer::GetUserAgent() {
    VT_AutoLock lock(m_mutex);
    return m_userAgent;
}

void MMPlayer::DoLoad(const std::string& url, const std::string& agent) {
    VT_ASSERT_ON_RUNNER(*this);
    {
        VT_AutoLock lock(m_mutex);
        m_userAgent = agent;
    }
    // A load while another URL plays replaces it.
    if (m_cur_state != STATE_STOP) {
        StopPlayback();
        SetPndState("load", STATE_NULL);
    }
    if (DoLoadURL(url)) {
        DemuxerPipelineStart();
    }
}

void MMPlayer::DoPlay() {
    VT_ASSERT_ON_RUNNER(*this);
    switch (m_cur_state.load()) {
        case STATE_LOADING:
            SetPndState("play", STATE_PLAY);
            break;
        case STATE_LOADED:
            StartPlayback();
            SetPndState("play", STATE_NULL);
            break;
        case STATE_PAUSE:
            if (m_seeking) {
                // Carried out when the seek completes, as a resume would be.
                SetPndState("play", STATE_PLAY);
            } else {
                ResumePlayback();
                SetPndState("play", STATE_NULL);
            }
            break;
        default:
            break;
    }
}

void MMPlayer::DoPause() {
    VT_ASSERT_ON_RUNNER(*this);
    switch (m_cur_state.load()) {
        case STATE_LOADING:
        case STATE_LOADED:
            SetPndState("pause", STATE_NULL);
            break;
        case STATE_PLAY:
            if (m_buffering) {
                SetCurState("pausing", STATE_PAUSE);
            } else {
                PausePlayback();
            }
            SetPndState("pause", STATE_NULL);
            break;
        case STATE_PAUSE:
            if (m_seeking) {
                SetPndState("parse", STATE_PAUSE);
            }
            break;
        default:
            break;
    }
}

void MMPlayer::DoResume() {
    VT_ASSERT_ON_RUNNER(*this);
    switch (m_cur_state.load()) {
        case STATE_PAUSE:
            if (m_seeking) {
                VLOG_DBG("player is seeking!!!only set state to play,ResumePlayback should after seek\n");
                SetPndState("resume", STATE_PLAY);
            } else if (m_buffering && !m_buffer.SourceBufferEnough()) {
                VLOG_DBG("Buffering!! do not set decoder resume !!!\n");
                SetCurState("resuming", STATE_PLAY);
                DecoderPipelineResume();
                SetPndState("resume", STATE_NULL);
            } else {
                ResumePlayback();
                SetPndState("resume", STATE_NULL);
            }
            break;
        case STATE_LOADING:
            SetPndState("resume", STATE_PLAY);
            break;
        case STATE_LOADED:
            StartPlayback();
            break;
        default:
            break;
    }
}

void MMPlayer::DoStop() {
    VT_ASSERT_ON_RUNNER(*this);
    StopPlayback();
    m_abort_count = 0;
    SetPndState("stop", STATE_NULL);
}

void MMPlayer::DoSeek(double microseconds) {
    VT_ASSERT_ON_RUNNER(*this);
    m_showingPicture = false;  // what an earlier seek waited for is gone with the flush below
    if (!m_seekable) {
        VLOG_WRN("Non-seekable content\n");
        EnableReportPosition();
        m_client->notfiySeeked(false);
        return;
    }
    switch (m_cur_state.load()) {
        case STATE_STOP:
            if (m_url.empty() || !DoLoadURL(m_url)) {
                return;
            }
            SetPndState("seek", STATE_NULL);
            m_seeking = true;
            break;
        case STATE_PAUSE:
            DecoderPipelineStop();
            m_decoder->Flush();
            break;
        case STATE_PLAY:
            m_decoder->Pause();
            SetCurState("seek", STATE_PAUSE);
            DecoderPipelineStop();
            m_decoder->Flush();
            SetPndState("seek", STATE_PLAY);
            break;
        default:
            break;
    }
    if (DemuxerPipelineSeek(microseconds)) {
        m_seek_pos = microseconds / 1000000.0;
        m_pos_reported = false;
        if (!m_decoder) {
            // The decoder that playback makes reads 0 until it shows its first frame: till then the tick
            // reports the target, as after a flush, not a position fallen to 0.
            m_position = 0;
        }
    } else {
        SetPndState("seek", STATE_NULL);
    }
    ObjectTracer::Instance().Dump();
}

void MMPlayer::DoOnBufferEnough() {
    VT_ASSERT_ON_RUNNER(*this);
    // A paused element that seeks shows the picture at its new position, and the seek is over once it
    // does. Playing on, the first picture comes as playback resumes.
    if (m_seeking && m_cur_state == STATE_PAUSE && m_pnd_state != STATE_PLAY && ShowPictureAtTarget()) {
        return;
    }
    BufferReady();
}

bool MMPlayer::ShowPictureAtTarget() {
    if (!m_decoder || m_showingPicture) {
        return false;
    }
    DecoderPipelineStart();
    if (!m_decoder->ShowNextPicture()) {
        DecoderPipelineStop();
        return false;
    }
    VLOG_DBG("Seek OK, showing the picture at %f\n", m_seek_pos.load());
    m_showingPicture = true;
    return true;
}

void MMPlayer::OnPictureShown() {
    VT_ASSERT_ON_RUNNER(*this);
    if (!m_showingPicture) {
        return;  // a seek or a stop came after it was asked for
    }
    m_showingPicture = false;
    // The held picture's time, as a flush leaves it: the tick reports the target until playback moves on.
    uint32_t pts = 0;
    if (m_decoder && m_decoder->GetCurrentPTS(&pts)) {
        m_position = pts / 1000.0;
    }
    BufferReady();
}

void MMPlayer::BufferReady() {
    bool completedSeek = false;
    if (m_seeking) {
        VLOG_DBG("DMX Seek OK,notifyPosition : %f\n", m_seek_pos.load());
        m_client->notifyPosition(m_seek_pos);
        m_client->notfiySeeked(true);
        m_seeking = false;
        completedSeek = true;
    } else {
        m_client->notifyBuffered();
    }
    if (m_cur_state == STATE_LOADING) {
        SetCurState("buffered", STATE_LOADED);
    }
    if (m_pnd_state == STATE_PLAY) {
        m_pnd_state = STATE_NULL;
        if (completedSeek && m_cur_state == STATE_PAUSE) {
            ResumePlayback();
        } else {
            StartPlayback();
        }
        SetPndState("buffered", STATE_NULL);
    } else if (m_pnd_state == STATE_PAUSE) {
        SetPndState("buffered", STATE_NULL);
    }
}

void MMPlayer::DoOnBufferUnderflow() {
    VT_ASSERT_ON_RUNNER(*this);
    if (m_cur_state == STATE_PLAY && m_decoder && !DecoderStarving()) {
        // Only the queue before the decoder ran low: the decoder still holds content to play, and pausing
        // it now would stall a stream that arrives faster than it plays. The tick watches it run down.
        VLOG_DBG("Buffer low, the decoder still plays ahead\n");
        m_underrunWatched = true;
        return;
    }
    EnterBuffering();
}

void MMPlayer::EnterBuffering() {
    m_underrunWatched = false;
    m_buffering = true;
    if (m_cur_state == STATE_PLAY && m_decoder) {
        VLOG_OUT("Pause decoder due to buffer underrun\n");
        m_client->notifyBuffering();
        m_decoder->Pause();
        DisableReportPosition();
    }
}

bool MMPlayer::DecoderStarving() {
    uint32_t pts = 0;
    const double injected = m_dec_sink ? m_dec_sink->InjectedUpTo() : std::nan("");
    // Until the decoder shows a frame, how far it has got is not known: it may be starving.
    if (!m_decoder || !m_decoder->GetCurrentPTS(&pts) || pts == 0 || !std::isfinite(injected)) {
        return true;
    }
    return injected - pts / 1000.0 < kStarvingAheadS;
}

void MMPlayer::DoOnBufferReady() {
    VT_ASSERT_ON_RUNNER(*this);
    const bool wasBuffering = m_buffering;
    m_buffering = false;
    m_underrunWatched = false;
    PostRepaint(0, 0, 0, 0);
    if (wasBuffering && m_cur_state == STATE_PLAY && m_decoder) {
        VLOG_OUT("Resume decoder due to buffer ready\n");
        m_client->notifyBuffered();
        if (!m_decoder->Resume()) {
            m_decoder->Play();
        }
    }
}
