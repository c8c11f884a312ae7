#pragma once

/// The manager of the application process: one application context, shared by the applications it runs
/// one after another. The application always goes before the context, the context before the provider.

#include "app/DFBAppCtx.h"
#include "app/DFBAppMgr.h"

class DFBContextedAppMgr : public DFBAppMgr {
public:
    explicit DFBContextedAppMgr(GMainTask* task) : DFBAppMgr(task) {}
    ~DFBContextedAppMgr() override;

    DFBAppCtx* GetAppCtx() override { return m_appCtx.get(); }
    /// Makes the context once; afterwards answers whether it has a screen and an input handler.
    bool InitAppCtx(const DFBAppCtx::SurfaceGetter& getter);
    void TermAppCtx();

private:
    std::unique_ptr<DFBAppCtx> m_appCtx;
};
