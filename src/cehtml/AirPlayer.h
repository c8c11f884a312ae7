#pragma once

/// The script object "velto/airplay": starts and stops the platform's AirPlay receiver and raises
/// "onPlayStateChange" when its play state changes.
///
/// Methods and events on the main loop; while playing, the object's timer thread reads the state every
/// 300 ms and posts each change to the main loop.

#include <atomic>
#include <memory>

#include "VJSObject.h"
#include "base/GMsgSource.h"
#include "base/VeltoRunner.h"
#include "device/VeltoAirPlayer.h"

class AirPlayer : public VeltoTimer, public VJSVisualObject {
public:
    static constexpr int kPollInterval = 300;  // ms
    /// What the poll reads while no player exists.
    static constexpr int kNoPlayerState = 2;

    AirPlayer();
    ~AirPlayer() override;

    void Invalidate() override { DoStop(); }
    bool CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result, void* reserved) override;
    void OnPaint(VeltoGC* gc, int x, int y, int width, int height) override;
    void OnUpdateGeometry(int x, int y, int width, int height) override {}

protected:
    void OnMsgProcessed() override { DoCheckState(); }

private:
    void DoPlay();
    void DoStop();
    void DoCheckState();
    int DoGetState();
    void NotifyPlayStateChanged(int state);

    std::atomic<int> m_playState{0};  // the last state the poll saw
    GMsgSource m_messages;
    std::unique_ptr<VeltoAirPlayer> m_player;  // set and reset on the main loop while the poll is stopped
    WeakPtrFactory<AirPlayer> m_weakFactory{this};
};
