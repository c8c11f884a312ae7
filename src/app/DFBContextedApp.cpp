#include "app/DFBContextedApp.h"

#include "app/DFBAppMgr.h"
#include "base/Log.h"

VELTO_LOG_MODULE("dfbapp");

DFBContextedApp::DFBContextedApp(DFBAppMgr* mgr) : DFBApp(mgr) {
    VT_ASSERT(mgr && (!mgr->GetAppCtx()));
}

DFBContextedApp::~DFBContextedApp() {
    // What the base's destructor would end goes while the context is still here.
    DFBApp::StopApp();
    DFBApp::Term();
}

bool DFBContextedApp::InitAppCtx() {
    if (!m_appCtx) {
        DFBAppMgr* manager = GetAppMgr();
        m_appCtx = std::make_unique<DFBAppCtx>(manager->MainTask(), manager->GetSurfaceProvider());
        if (!m_appCtx->Init([this](DFBSurfaceProvider* provider) { return GetScreenSurface(provider); })) {
            m_appCtx.reset();
            return false;
        }
    }
    return UseAppCtx(m_appCtx.get());
}

void DFBContextedApp::TermAppCtx() {
    DFBApp::TermAppCtx();
    m_appCtx.reset();
}
