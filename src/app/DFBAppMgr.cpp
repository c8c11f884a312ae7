#include "app/DFBAppMgr.h"

#include "base/GMainTask.h"
#include "base/Log.h"

VELTO_LOG_MODULE("dfbapp");

DFBAppMgr::DFBAppMgr(GMainTask* task) : m_task(task) {
    VT_ASSERT(m_task);
}

DFBAppMgr::~DFBAppMgr() {
    m_curapp.reset();
    m_dfbctx.reset();
}

bool DFBAppMgr::Start(int argc, char** argv, bool startDefault) {
    VT_ASSERT_ON_MAIN_LOOP();
    VLOG_DBG("DFBAppMgr[%p]::%s\n", static_cast<void*>(this), __func__);
    VT_ASSERT(!m_dfbctx.get());
    if (!ParseCommandLine(argc, argv)) {
        VLOG_ERR("Failed to parse command line option\n");
        return false;
    }
    if (!InitContext(argc, argv)) {
        VLOG_ERR("Failed to init context\n");
        return false;
    }
    if (startDefault) {
        StartDefaultApp();
    } else {
        StartNextApp();
    }
    RunLoop();
    return true;
}

void DFBAppMgr::SendCommand(const std::string& command, const std::string& argument) {
    DoSendCommand(command, argument);
}

void DFBAppMgr::KillApp(DFBAppBase* app, bool startDefault) {
    VT_ASSERT_ON_MAIN_LOOP();
    VLOG_DBG("%s, kill(%p), current(%p)\n", __func__, static_cast<void*>(app),
             static_cast<void*>(m_curapp.get()));
    VT_ASSERT(app == m_curapp.get());
    m_curapp.reset();
    if (startDefault) {
        StartDefaultApp();
    } else {
        StartNextApp();
    }
}

void DFBAppMgr::Shutdown() {
    m_task->Stop();
}

void DFBAppMgr::StartDefaultApp() {
    m_task->PostTask(
        new VeltoTask("start-defaultapp", &DFBAppMgr::DoStartDefaultApp, m_weakFactory.GetWeakPtr()));
}

void DFBAppMgr::StartNextApp() {
    VT_ASSERT_ON_MAIN_LOOP();
    m_task->PostTask(new VeltoTask("start-nextapp", &DFBAppMgr::DoStartNextApp, m_weakFactory.GetWeakPtr()));
}

void DFBAppMgr::DoSendCommand(const std::string&, const std::string&) {
    VLOG_WRN("DFBAppMgr[%p]::%s is not supported\n", static_cast<void*>(this), "DoSendCommand");
}

bool DFBAppMgr::ParseCommandLine(int, char**) {
    VLOG_DBG("%s\n", __func__);
    return true;
}

bool DFBAppMgr::InitContext(int argc, char** argv) {
    SetSurfaceProvider(CreateSurfaceProvider(argc, argv));
    return m_dfbctx != nullptr;
}

void DFBAppMgr::DoStartDefaultApp() {
    VLOG_DBG("%s\n", __func__);
    Shutdown();
}

void DFBAppMgr::DoStartNextApp() {
    VLOG_DBG("%s\n", __func__);
    Shutdown();
}

void DFBAppMgr::SetCurrentApp(std::unique_ptr<DFBAppBase> app) {
    m_curapp.reset();
    m_curapp = std::move(app);
}
