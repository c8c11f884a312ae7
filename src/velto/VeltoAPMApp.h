#pragma once

/// A native application of the TV platform as both processes run it: the platform gets the screen while
/// it runs, and the runner ends once the platform reports it gone, polled every 50 ms after a launch wait
/// of 1.5 s.
///
/// Main loop thread.

#include <string>

#include "app/APMApp.h"
#include "base/GTimeSource.h"

class VeltoAPMApp : public APMApp, public GTimeWorker {
public:
    VeltoAPMApp(DFBAppMgr* manager, const std::string& name, bool startDefault);
    ~VeltoAPMApp() override;

    bool NeedAppMgrStartDefaultApp() override { return m_startDefault; }
    bool OnTimeout() override;

protected:
    bool DoWaitQuit() override;

private:
    static constexpr int kPollMs = 50;
    static constexpr int kLaunchTicks = 30;
    static constexpr int kSettleMs = 2000;

    int m_count = 0;
    bool m_settling = false;  // the last wait before the runner ends
    bool m_startDefault;
};
