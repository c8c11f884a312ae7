#include "cehtml/VideoOnDemand.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <list>

#include "VeltoGC.h"
#include "base/Log.h"

VELTO_LOG_MODULE("vod");

namespace {

constexpr const char* kProperties[] = {
    "type",  "data",     "playPosition",      "playTime", "playState",  "error",
    "speed", "nrTracks", "currentTrackIndex", "persist",  "fullScreen", "loop"};
constexpr const char* kAttributeEvents[] = {"error",
                                            "onPlayStateChange",
                                            "onPlaySpeedChanged",
                                            "onPlayPositionChanged",
                                            "onFullScreenChange",
                                            "onDRMRightsError",
                                            "onParentalRatingChange",
                                            "onParentalRatingError"};
constexpr const char* kListenedEvents[] = {"onPlayStateChange", "onPlaySpeedChanged", "onPlayPositionChanged",
                                           "onFullScreenChange"};
constexpr const char* kMethods[] = {"play",
                                    "stop",
                                    "seek",
                                    "setVolume",
                                    "next",
                                    "previous",
                                    "setFullScreen",
                                    "getComponents",
                                    "getCurrentActiveComponents",
                                    "selectComponent",
                                    "unselectComponent"};

// The markup gives `loop` as text: present ("", "true", a count of plays, "infinite") unless it says no.
bool LoopsOn(const VJSValue& value) {
    switch (value.GetType()) {
        case VJSValue::Boolean:
            return value.GetBoolean();
        case VJSValue::Number:
            return value.GetNumber() != 0 && !std::isnan(value.GetNumber());
        case VJSValue::String: {
            std::string text = value.GetString();
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            return text != "false" && text != "0";
        }
        default:
            return false;
    }
}

}  // namespace

VideoOnDemand::VideoOnDemand(webview_t* view) : m_view(view) {
    VLOG_OUT("VideoOnDemand[%p]::%s\n", static_cast<void*>(this), "VideoOnDemand");
    for (const char* name : kProperties) {
        AddProperty(name);
    }
    for (const char* name : kAttributeEvents) {
        AddEvent(name, false);
    }
    for (const char* name : kListenedEvents) {
        AddEvent(name, true);
    }
    for (const char* name : kMethods) {
        AddMethod(name);
    }
}

VideoOnDemand::~VideoOnDemand() {
    VLOG_OUT("VideoOnDemand[%p]::%s\n", static_cast<void*>(this), "~VideoOnDemand");
    if (m_player) {
        VLOG_DBG("VideoOnDemand[%p]::release player(%p)\n", static_cast<void*>(this),
                 static_cast<void*>(m_player.get()));
        m_player->stop();
        m_player.reset();
    }
}

bool VideoOnDemand::SetProperty(const char* name, VJSValue& value) {
    VLOG_DBG("VideoOnDemand[%p]::SetProperty(%s)\n", static_cast<void*>(this), name);
    if (strcmp(name, "type") == 0) {
        m_type = value.GetString();
        VLOG_DBG("VideoOnDemand[%p]::New type:%s\n", static_cast<void*>(this), m_type.c_str());
    } else if (strcmp(name, "data") == 0) {
        if (value.GetString() != m_data) {
            m_data = value.GetString();
            m_dataChanged = true;
            VLOG_DBG("VideoOnDemand[%p]::New data:%s\n", static_cast<void*>(this), m_data.c_str());
        }
    } else if (strcmp(name, "persist") == 0) {
        m_persist = value.GetBoolean();
    } else if (strcmp(name, "loop") == 0) {
        m_loop = LoopsOn(value);
    } else if (strcmp(name, "currentTrackIndex") == 0) {
        const double index = value.GetNumber();
        // Clamped before the conversion: a double beyond int32 has no defined integer.
        m_currentTrackIndex =
            std::isnan(index)
                ? 0
                : static_cast<int32_t>(std::clamp(std::trunc(index), double(INT32_MIN), double(INT32_MAX)));
    } else {
        return false;
    }
    return true;
}

bool VideoOnDemand::GetProperty(const char* name, VJSValue& out) {
    out.SetUndefined();
    VLOG_DBG("VideoOnDemand[%p]::GetProperty(%s)\n", static_cast<void*>(this), name);
    if (strcmp(name, "type") == 0) {
        out.SetString(m_type);
    } else if (strcmp(name, "data") == 0) {
        out.SetString(m_data);
    } else if (strcmp(name, "playPosition") == 0) {
        out.SetNumber(m_position.load() * 1000);
    } else if (strcmp(name, "playTime") == 0) {
        out.SetNumber(m_duration.load() * 1000);
    } else if (strcmp(name, "playState") == 0) {
        out.SetNumber(m_playState.load());
    } else if (strcmp(name, "error") == 0) {
        out.SetNumber(m_error.load());
    } else if (strcmp(name, "speed") == 0) {
        out.SetNumber(m_speed);
    } else if (strcmp(name, "currentTrackIndex") == 0) {
        out.SetNumber(m_currentTrackIndex);
    } else if (strcmp(name, "nrTracks") == 0) {
        out.SetNumber(1);
    } else if (strcmp(name, "persist") == 0) {
        out.SetBoolean(m_persist);
    } else if (strcmp(name, "loop") == 0) {
        out.SetBoolean(m_loop.load());
    } else if (strcmp(name, "fullScreen") == 0) {
        out.SetNumber(m_fullScreen ? 1 : 0);
    } else {
        return false;
    }
    return true;
}

bool VideoOnDemand::CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result, void*) {
    result.SetUndefined();
    VLOG_DBG("VideoOnDemand[%p]::CallMethod(%s)\n", static_cast<void*>(this), name);
    auto answer = [&result](bool ok) {
        result.SetBoolean(ok);
        return true;
    };
    const bool hasArgument = !args.empty();
    if (strcmp(name, "play") == 0) {
        return answer(Play(hasArgument ? args[0].GetNumber() : 1.0));
    }
    if (strcmp(name, "stop") == 0) {
        return answer(Stop());
    }
    if (strcmp(name, "seek") == 0) {
        return answer(hasArgument && Seek(args[0].GetNumber() / 1000));
    }
    if (strcmp(name, "setVolume") == 0) {
        return answer(hasArgument && SetVolume(args[0].GetNumber()));
    }
    if (strcmp(name, "next") == 0 || strcmp(name, "previous") == 0) {
        VLOG_DBG("VideoOnDemand[%p]::%s\n", static_cast<void*>(this), name[0] == 'n' ? "GoNext" : "GoPrev");
        return answer(false);
    }
    if (strcmp(name, "setFullScreen") == 0) {
        return answer(hasArgument && SetFullScreen(args[0].GetBoolean()));
    }
    for (const char* component :
         {"getComponents", "getCurrentActiveComponents", "selectComponent", "unselectComponent"}) {
        if (strcmp(name, component) == 0) {
            return true;
        }
    }
    return false;
}

// The page's own hole shows the video plane, under what the page draws above the object and clipped as
// the object is: clearing the box here would erase both.
void VideoOnDemand::OnPaint(VeltoGC* gc, int x, int y, int width, int height) {
    if (m_player) {
        m_player->onPaint(gc, x, y, width, height);
    }
}

void VideoOnDemand::OnUpdateGeometry(int x, int y, int width, int height) {
    const VTRect window(x, y, width, height);
    if (window == m_window) {
        return;
    }
    VLOG_OUT("VideoOnDemand[%p]::SetWindow(%d,%d,%d,%d)\n", static_cast<void*>(this), x, y, width, height);
    m_window = window;
    if (m_player) {
        m_player->setWindow(x, y, width, height);
    }
}

bool VideoOnDemand::Play(double speed) {
    VLOG_DBG("VideoOnDemand[%p]::Play(%f)\n", static_cast<void*>(this), speed);
    if (speed != 0.0 && speed != 1.0) {
        return false;
    }
    if (speed == m_speed && !m_dataChanged) {
        return true;
    }
    if (speed == 1.0 && DoLoad()) {
        m_speed = 1.0;
        m_events.PostMsg(new VeltoTask("PlaySpeedChanged", &VideoOnDemand::NotifyPlaySpeedChanged,
                                       m_weakFactory.GetWeakPtr(), 1.0));
        m_autoPlay.store(true);
        return true;
    }
    if (speed == 0.0 && DoPause()) {
        m_speed = 0.0;
        m_events.PostMsg(new VeltoTask("PlaySpeedChanged", &VideoOnDemand::NotifyPlaySpeedChanged,
                                       m_weakFactory.GetWeakPtr(), 0.0));
        return true;
    }
    return false;
}

bool VideoOnDemand::DoLoad() {
    VLOG_DBG("VideoOnDemand[%p]::DoLoad()\n", static_cast<void*>(this));
    if (!m_dataChanged && m_player) {
        VLOG_DBG("VideoOnDemand[%p]::resume playback player(%p)\n", static_cast<void*>(this),
                 static_cast<void*>(m_player.get()));
        // The video runs again: so does the state, and buffering reports move it again.
        m_playRequested.store(true);
        if (m_player->play()) {
            SetState(Playing);
        }
        return true;
    }
    if (m_player) {
        VLOG_DBG("VideoOnDemand[%p]::release old player(%p)\n", static_cast<void*>(this),
                 static_cast<void*>(m_player.get()));
        m_player->stop();
        m_player.reset();
    }
    m_dataChanged = false;
    if (VeltoPlayerFactory* factory = GetVeltoPlayerFactory(); !m_data.empty() && factory != nullptr) {
        m_player.reset(factory->CreatePlayer(this));
        ++m_generation;
        VLOG_DBG("VideoOnDemand[%p]::create new player(%p)\n", static_cast<void*>(this),
                 static_cast<void*>(m_player.get()));
        if (m_player) {
            VLOG_DBG("VideoOnDemand[%p]::player(%p) load URL:%s\n", static_cast<void*>(this),
                     static_cast<void*>(m_player.get()), m_data.c_str());
            if (!m_window.IsEmpty()) {
                m_player->setWindow(m_window.x, m_window.y, m_window.w, m_window.h);
            }
            // Empty: a URL that the page may not have played.
            const std::string url = ResolveURL(m_data);
            if (!url.empty() && m_player->load(url)) {
                SetState(Connecting);
                return true;
            }
        }
    }
    SetError(CannotPlay);
    SetState(Error);
    return true;
}

bool VideoOnDemand::DoPlay() {
    VLOG_DBG("VideoOnDemand[%p]::DoPlay()\n", static_cast<void*>(this));
    if (!m_player) {
        return false;
    }
    m_playRequested.store(true);
    if (!m_player->play()) {
        return false;
    }
    SetState(Playing);
    return true;
}

void VideoOnDemand::AutoPlay(uint32_t generation) {
    // A stop or a pause since the metadata came has the last word.
    if (generation == m_generation.load() && m_autoPlay.load()) {
        DoPlay();
    }
}

bool VideoOnDemand::DoPause() {
    VLOG_DBG("VideoOnDemand[%p]::DoPause()\n", static_cast<void*>(this));
    if (!m_player) {
        return false;
    }
    m_playRequested.store(false);
    m_autoPlay.store(false);
    if (!m_player->pause()) {
        return false;
    }
    SetState(Paused);
    return true;
}

bool VideoOnDemand::Stop() {
    VLOG_DBG("VideoOnDemand[%p]::Stop()\n", static_cast<void*>(this));
    m_dataChanged = true;
    if (!m_player) {
        return false;
    }
    m_playRequested.store(false);
    m_autoPlay.store(false);
    m_player->stop();
    SetState(Stopped);
    return true;
}

bool VideoOnDemand::Seek(double seconds) {
    VLOG_DBG("VideoOnDemand[%p]::Seek(%f)\n", static_cast<void*>(this), seconds);
    return m_player && m_player->setPosition(seconds);
}

bool VideoOnDemand::SetVolume(double volume) {
    VLOG_DBG("VideoOnDemand[%p]::SetVolume(%f)\n", static_cast<void*>(this), volume);
    return m_player && m_player->setVolume(volume);
}

bool VideoOnDemand::SetFullScreen(bool on) {
    VLOG_DBG("VideoOnDemand[%p]::SetFullScreen(%d)\n", static_cast<void*>(this), on);
    RequestFullScreenMode(on);
    m_fullScreen = on;
    return true;
}

void VideoOnDemand::SetState(int32_t state) {
    VLOG_DBG("VideoOnDemand[%p]::SetState(%d -> %d)\n", static_cast<void*>(this), m_playState.load(), state);
    // Several reports may say the same (playing once started, and again once buffered): the page hears of
    // each change once. Under the lock, the events go out in the order of the states they announce.
    VT_AutoLock lock(m_announceLock);
    if (m_announcedState == state) {
        return;
    }
    m_announcedState = state;
    m_events.PostMsg(new VeltoTask("PlayStateChanged", &VideoOnDemand::NotifyPlayStateChanged,
                                   m_weakFactory.GetWeakPtr(), state));
}

void VideoOnDemand::SetError(int32_t code) {
    VLOG_DBG("VideoOnDemand[%p]::SetError(%d -> %d)\n", static_cast<void*>(this), m_error.load(), code);
    m_error.store(code);
}

void VideoOnDemand::NotifyPlayStateChanged(int32_t state) {
    VLOG_DBG("VideoOnDemand[%p]::NotifyPlayStateChanged(%d)\n", static_cast<void*>(this), state);
    m_playState.store(state);
    std::list<VJSValue> args(1);
    args.front().SetNumber(state);
    VJSValue result;
    DispatchEvent("onPlayStateChange", args, result);
}

void VideoOnDemand::NotifyPlaySpeedChanged(double speed) {
    VLOG_DBG("VideoOnDemand[%p]::NotifyPlaySpeedChanged(%f)\n", static_cast<void*>(this), speed);
    std::list<VJSValue> args(1);
    args.front().SetNumber(speed);
    VJSValue result;
    DispatchEvent("onPlaySpeedChanged", args, result);
}

void VideoOnDemand::notifyMetaReady(int, int, double duration, bool, bool) {
    m_duration.store(duration);
    if (m_autoPlay.load()) {
        // Taking the decoder may stop another player: that happens on the main loop, where players are also
        // destroyed, never beside the destruction of the player it would stop.
        m_events.PostMsg(new VeltoTask("AutoPlay", &VideoOnDemand::AutoPlay, m_weakFactory.GetWeakPtr(),
                                       m_generation.load()));
    }
}

void VideoOnDemand::notifyBuffering() {
    if (m_playRequested.load()) {
        SetState(Connecting);
    }
}

void VideoOnDemand::notifyBuffered() {
    if (m_playRequested.load()) {
        SetState(Playing);
    }
}

void VideoOnDemand::notifyBufferIdle() {
    if (m_playRequested.load()) {
        SetState(Playing);
    }
}

void VideoOnDemand::notifyEOS() {
    if (!m_loop.load()) {
        SetState(Finished);
        return;
    }
    // The player belongs to the main loop: it seeks back there, if it is still the same player.
    m_events.PostMsg(
        new VeltoTask("Loop", &VideoOnDemand::PlayAgain, m_weakFactory.GetWeakPtr(), m_generation.load()));
}

void VideoOnDemand::PlayAgain(uint32_t generation) {
    if (generation == m_generation.load() && m_player && m_playRequested.load()) {
        VLOG_DBG("VideoOnDemand[%p]::PlayAgain\n", static_cast<void*>(this));
        m_player->setPosition(0);
    }
}

void VideoOnDemand::notifyNetworkError() {
    SetError(NetworkFailed);
    SetState(Error);
}

void VideoOnDemand::notifyDecoderError() {
    SetError(CannotPlay);
    SetState(Error);
}

void VideoOnDemand::notifyLoadFailed(VeltoLoadFailure cause) {
    SetError(cause == VeltoLoadFailure::CannotConnect ? CannotConnect
             : cause == VeltoLoadFailure::Corrupt     ? Corrupt
                                                      : CannotPlay);
    SetState(Error);
}

void VideoOnDemand::notifyResourceRevoked() {
    SetError(DecoderTaken);
    SetState(Error);
}
