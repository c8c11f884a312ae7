#include "app/DFBContextedAppMgr.h"

#include "base/Log.h"

VELTO_LOG_MODULE("dfbapp");

DFBContextedAppMgr::~DFBContextedAppMgr() {
    m_curapp.reset();
    m_appCtx.reset();
}

bool DFBContextedAppMgr::InitAppCtx(const DFBAppCtx::SurfaceGetter& getter) {
    if (m_appCtx) {
        return m_appCtx->GetScreen() != nullptr && m_appCtx->GetInput() != nullptr;
    }
    m_appCtx = std::make_unique<DFBAppCtx>(MainTask(), GetSurfaceProvider());
    return m_appCtx->Init(getter);
}

void DFBContextedAppMgr::TermAppCtx() {
    VT_ASSERT(!m_curapp.get());
    m_appCtx.reset();
}
