#include "velto/VeltoAPMApp.h"

#include "base/Log.h"
#include "device/APMAgent.h"

VELTO_LOG_MODULE("vltsvc");

VeltoAPMApp::VeltoAPMApp(DFBAppMgr* manager, const std::string& name, bool startDefault)
    : APMApp(manager, name), m_startDefault(startDefault) {
    APMAgent::Instance().ReleaseFocus();
}

VeltoAPMApp::~VeltoAPMApp() {
    APMAgent::Instance().RequestFocus();
    StopTimer();
}

bool VeltoAPMApp::DoWaitQuit() {
    StartTimer(kPollMs);
    return false;
}

bool VeltoAPMApp::OnTimeout() {
    if (m_settling) {
        KillSelf();
        return false;
    }
    if (m_count < kLaunchTicks) {
        ++m_count;
        VLOG_OUT("Wait for APM launch[%d]\n", m_count);
        return true;
    }
    APMAgent& agent = APMAgent::Instance();
    if (agent.CheckSuspend()) {
        VLOG_OUT("TV suspend !!shut down!!!\n");
    } else if (agent.IsAppRunning(GetName().c_str())) {
        return true;
    } else {
        VLOG_OUT(
            "warning!!! sleep 2S to wait OnGetResourceThread!! if it fix in main.cpp,remove sleep here\n");
        // A timer instead of a sleep keeps the loop serving records and signals meanwhile.
        m_settling = true;
        StartTimer(kSettleMs);
        return true;
    }
    KillSelf();
    return false;
}
