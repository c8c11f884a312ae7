#include "media/VideoPlayer.h"

#include <malloc.h>

#include <cmath>
#include <utility>

#include "base/GMainTask.h"
#include "base/Log.h"
#include "base/VeltoTask.h"
#include "media/MMPlayer.h"
#include "media/VideoResourceManager.h"
#include "webview.h"

VELTO_LOG_MODULE("vdimp")

// The line every operation and notification logs with its own name.
#define TRACE_CALL() VLOG_DBG("VideoPlayer[%p]::%s()\n", static_cast<void*>(this), __func__)

namespace {

constexpr int kGcLevel = 7;
constexpr int kRevokeWaitMs = 2000;  // the longest a revoke waits for the stop of the player it revokes

void PostCleanWebkit() {
    GMainTask::Instance().PostTask(new VeltoTask("clean webkit", [] { webkit_request_gc(kGcLevel); }));
}

}  // namespace

VideoPlayer::VideoPlayer(VeltoClient* client, MMPlayerParts parts)
    : m_seekPos(std::nan("")), m_savedPos(std::nan("")), m_client(client), m_parts(std::move(parts)) {
    if (VideoResourceManager* manager = VideoResourceManager::Instance()) {
        manager->Register(this);
    }
    VLOG_DBG("VideoPlayer[%p]::%s(), %d\n", static_cast<void*>(this), __func__, std::isnan(m_seekPos.load()));
}

VideoPlayer::~VideoPlayer() {
    VLOG_DBG("~VideoPlayer\n");
    m_player.reset();
    // glibc keeps what the player's threads freed in their arenas, where the next video's threads don't
    // always find it: the heap would wander upwards from one video to the next. It goes back to the system.
    malloc_trim(0);
    if (VideoResourceManager* manager = VideoResourceManager::Instance()) {
        manager->Unregister(this);
    }
    PostCleanWebkit();
}

bool VideoPlayer::EnsurePlayerResource(bool acquire) {
    VLOG_DBG("VideoPlayer[%p]::%s(%d)\n", static_cast<void*>(this), __func__, acquire);
    if (!m_player) {
        PostCleanWebkit();
        m_player.reset(CreateMMPlayer(static_cast<VeltoClient*>(this), m_parts));
        // A window given before there was a player is the player's from its first frame.
        if (m_player && m_window[2] > 0 && m_window[3] > 0) {
            m_player->setWindow(m_window[0], m_window[1], m_window[2], m_window[3]);
        }
    }
    if (m_player && acquire) {
        if (VideoResourceManager* manager = VideoResourceManager::Instance()) {
            manager->Acquire(this);
        }
    }
    return m_player != nullptr;
}

bool VideoPlayer::load(const std::string& url) {
    TRACE_CALL();
    if (!EnsurePlayerResource(false)) {
        return false;
    }
    m_url = url;
    m_metaReady = false;
    return m_player->load(url);
}

bool VideoPlayer::play() {
    TRACE_CALL();
    if (!EnsurePlayerResource(true)) {
        return false;
    }
    m_playing = m_player->play();
    return m_playing;
}

bool VideoPlayer::pause() {
    TRACE_CALL();
    return m_player ? m_player->pause() : true;
}

bool VideoPlayer::resume() {
    TRACE_CALL();
    if (!EnsurePlayerResource(true)) {
        return false;
    }
    m_playing = m_player->resume();
    return m_playing;
}

bool VideoPlayer::stop() {
    TRACE_CALL();
    if (!m_player) {
        return false;
    }
    m_playing = false;
    return m_player->stop();
}

bool VideoPlayer::setWindow(int x, int y, int width, int height) {
    TRACE_CALL();
    m_window[0] = x;
    m_window[1] = y;
    m_window[2] = width;
    m_window[3] = height;
    return m_player ? m_player->setWindow(x, y, width, height) : false;
}

bool VideoPlayer::setVolume(double volume) {
    TRACE_CALL();
    return m_player ? m_player->setVolume(volume) : false;
}

bool VideoPlayer::setMute(bool mute) {
    TRACE_CALL();
    return m_player ? m_player->setMute(mute) : false;
}

bool VideoPlayer::setHint(bool hint) {
    TRACE_CALL();
    return m_player ? m_player->setHint(hint) : false;
}

bool VideoPlayer::setPosition(double seconds) {
    VLOG_DBG("VideoPlayer[%p]::%s(%f)\n", static_cast<void*>(this), __func__, seconds);
    if (!EnsurePlayerResource(false)) {
        return false;
    }
    m_seekPos = seconds;
    return m_player->setPosition(seconds);
}

void VideoPlayer::onPaint(VeltoGC* gc, int x, int y, int width, int height) {
    TRACE_CALL();
    if (m_player) {
        m_player->onPaint(gc, x, y, width, height);
    }
}

webview_t* VideoPlayer::GetWebView() {
    TRACE_CALL();
    return m_client->GetWebView();
}

void VideoPlayer::onResourceRevoked() {
    if (!m_player || !m_playing) {
        return;
    }
    VLOG_DBG("VideoPlayer[%p]::%s(), force paused\n", static_cast<void*>(this), __func__);
    // The decoder is the requester's once this player has let it go, or once the wait is over: a runner held
    // up in the network must not freeze the main loop, which waits here under the manager's lock.
    m_player->StopAndWait(kRevokeWaitMs);
    m_playing = false;
    m_forcePaused = true;
    m_savedPos = !std::isnan(m_seekPos.load()) ? m_seekPos.load()
                 : m_lastPos > 0               ? m_lastPos.load()
                                               : std::nan("");
    notifyResourceRevoked();
    VLOG_DBG("VideoPlayer[%p]::%s(), saved position: %f\n", static_cast<void*>(this), __func__, m_savedPos);
}

void VideoPlayer::onResourceRequire() {
    if (m_player && m_forcePaused && !m_url.empty()) {
        VLOG_DBG("VideoPlayer[%p]::%s(), resume from force-pause\n", static_cast<void*>(this), __func__);
        m_player->load(m_url);
        // A window never given stays the player's own, the whole plane, not an empty one.
        if (m_window[2] > 0 && m_window[3] > 0) {
            m_player->setWindow(m_window[0], m_window[1], m_window[2], m_window[3]);
        }
        if (!std::isnan(m_savedPos)) {
            VLOG_DBG("VideoPlayer[%p]::%s(), resume from force-pause positiion:%f\n",
                     static_cast<void*>(this), __func__, m_savedPos);
            m_player->setPosition(m_savedPos);
        }
    }
    m_forcePaused = false;
}

void VideoPlayer::notifyStartLoad() {
    TRACE_CALL();
    m_client->notifyStartLoad();
}

void VideoPlayer::notifyMetaReady(int width, int height, double duration, bool hasVideo, bool hasAudio) {
    VLOG_DBG("VideoPlayer[%p]::%s(%d,%d,%f,%d,%d)\n", static_cast<void*>(this), __func__, width, height,
             duration, hasVideo, hasAudio);
    m_metaReady = true;
    m_client->notifyMetaReady(width, height, duration, hasVideo, hasAudio);
}

void VideoPlayer::notifyBuffering() {
    TRACE_CALL();
    m_client->notifyBuffering();
}

void VideoPlayer::notifyBuffered() {
    TRACE_CALL();
    if (m_metaReady) {
        m_client->notifyBuffered();
    }
}

void VideoPlayer::notifyBufferIdle() {
    TRACE_CALL();
    m_client->notifyBufferIdle();
}

void VideoPlayer::notfiySeeked(bool ok) {
    VLOG_DBG("VideoPlayer[%p]::%s(%d)\n", static_cast<void*>(this), __func__, ok);
    m_client->notfiySeeked(ok);
    m_seekPos = std::nan("");
}

void VideoPlayer::notifyEOS() {
    TRACE_CALL();
    m_client->notifyEOS();
}

void VideoPlayer::notifyPosition(double seconds) {
    if (seconds == m_lastPos) {
        return;
    }
    VLOG_DBG("VideoPlayer[%p]::%s(%f)\n", static_cast<void*>(this), __func__, seconds);
    m_lastPos = seconds;
    m_client->notifyPosition(seconds);
}

void VideoPlayer::notifyNetworkError() {
    TRACE_CALL();
    m_client->notifyNetworkError();
}

void VideoPlayer::notifyLoadFailed(VeltoLoadFailure cause) {
    TRACE_CALL();
    m_client->notifyLoadFailed(cause);
}

void VideoPlayer::notifyDecoderError() {
    TRACE_CALL();
    m_client->notifyDecoderError();
}

void VideoPlayer::notifyResourceRevoked() {
    TRACE_CALL();
    m_client->notifyResourceRevoked();
}

void VideoPlayer::notifyVolumeChange(double volume, bool muted) {
    TRACE_CALL();
    m_client->notifyVolumeChange(volume, muted);
}

void VideoPlayer::invalidateRect(int x, int y, int width, int height) {
    VLOG_DBG("VideoPlayer[%p]::%s(%d,%d,%d,%d)\n", static_cast<void*>(this), __func__, x, y, width, height);
    m_client->invalidateRect(x, y, width, height);
}
