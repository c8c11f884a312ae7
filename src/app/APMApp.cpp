#include "app/APMApp.h"

#include "app/DFBAppMgr.h"
#include "base/Log.h"
#include "device/APMAgent.h"

VELTO_LOG_MODULE("dfbapp");

APMApp::APMApp(DFBAppMgr* manager, std::string name) : DFBAppBase(manager), m_name(std::move(name)) {
    VLOG_DBG("APMApp[%p]::%s(%s)\n", static_cast<void*>(this), "APMApp", m_name.c_str());
}

bool APMApp::Start() {
    if (!DoStart()) {
        return false;
    }
    DidStart();
    return true;
}

bool APMApp::DoWaitQuit() {
    VLOG_DBG("%s\n", __func__);
    return true;
}

bool APMApp::DoStart() {
    return APMAgent::Instance().RunNativeApp(m_name.c_str());
}

void APMApp::DidStart() {
    VT_ASSERT(m_appmgr);
    GMainTask* task = GetAppMgr()->MainTask();
    VT_ASSERT(task);
    task->PostTask(new VeltoTask("waitquit", &APMApp::WaitQuit, m_weakFactory.GetWeakPtr()));
}

void APMApp::WaitQuit() {
    VLOG_DBG("%s\n", __func__);
    if (DoWaitQuit()) {
        DoKillSelf();
    }
}

APMWidget::APMWidget(DFBAppMgr* manager, std::string name, std::string argument)
    : APMApp(manager, std::move(name)), m_argument(std::move(argument)) {
    VLOG_DBG("APMWidget[%p]::%s(%s-%s)\n", static_cast<void*>(this), "APMWidget", GetName().c_str(),
             m_argument.c_str());
}

bool APMWidget::DoStart() {
    APMAgent::Instance().SendApmEvent(GetName().c_str(), m_argument.c_str());
    return true;
}
