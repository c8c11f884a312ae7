#include "cehtml/AirPlayer.h"

#include <cstring>
#include <list>

#include "VeltoGC.h"
#include "base/Log.h"

VELTO_LOG_MODULE("airplay");

AirPlayer::AirPlayer() {
    VLOG_DBG("new AirPlayer:%p\n", static_cast<void*>(this));
    AddMethod("play");
    AddMethod("stop");
    AddEvent("onPlayStateChange", true);
    AddEvent("onPlayStateChange", false);
    SetInterval(kPollInterval);
}

AirPlayer::~AirPlayer() {
    DoStop();
    VLOG_DBG("delete AirPlayer:%p\n", static_cast<void*>(this));
}

bool AirPlayer::CallMethod(const char* name, std::vector<VJSValue>&, VJSValue& result, void*) {
    VLOG_DBG("Call Method(%s)\n", name);
    if (strcmp(name, "play") == 0) {
        DoPlay();
    } else if (strcmp(name, "stop") == 0) {
        DoStop();
    } else {
        return false;
    }
    result.SetBoolean(true);
    return true;
}

// The page's own hole shows the video plane: nothing to draw over it.
void AirPlayer::OnPaint(VeltoGC*, int, int, int, int) {}

void AirPlayer::DoPlay() {
    VLOG_DBG("DoPlay\n");
    if (m_player) {
        return;
    }
    m_player = CreateVeltoAirPlayer();
    m_player->StartPlay();
    Run("airplay");
}

void AirPlayer::DoStop() {
    VLOG_DBG("DoStop\n");
    if (!m_player) {
        return;
    }
    m_player->StopPlay();
    Shutdown();  // joins the poll before the player goes
    m_player.reset();
}

int AirPlayer::DoGetState() {
    const int state = m_player ? m_player->GetPlayState() : kNoPlayerState;
    VLOG_DBG("DoGetState:%d\n", state);
    return state;
}

void AirPlayer::DoCheckState() {
    VLOG_DBG("DoCheckState Start\n");
    const int state = DoGetState();
    if (state != m_playState.load()) {
        m_playState.store(state);
        VLOG_DBG("PlayStateChanged(%d)\n", state);
        m_messages.PostMsg(new VeltoTask("PlayStateChanged", &AirPlayer::NotifyPlayStateChanged,
                                         m_weakFactory.GetWeakPtr(), state));
    }
    VLOG_DBG("DoCheckState OK\n");
}

void AirPlayer::NotifyPlayStateChanged(int state) {
    VLOG_DBG("AirPlayer[%p]::NotifyPlayStateChanged(%d)\n", static_cast<void*>(this), state);
    std::list<VJSValue> args(1);
    args.front().SetNumber(state);
    VJSValue result;
    DispatchEvent("onPlayStateChange", args, result);
}
