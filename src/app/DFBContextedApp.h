#pragma once

/// An application with an application context of its own, for a manager that keeps none: the screen and the
/// input handler are made when it starts and go when it ends. The application process's manager shares
/// one context among its applications instead, so nothing of the system makes one today.

#include <memory>

#include "app/DFBApp.h"
#include "app/DFBAppCtx.h"

class DFBContextedApp : public DFBApp {
public:
    /// `manager` must keep no context of its own.
    explicit DFBContextedApp(DFBAppMgr* manager);
    ~DFBContextedApp() override;

protected:
    /// Makes the context over the application's screen surface.
    bool InitAppCtx() override;
    void TermAppCtx() override;

private:
    std::unique_ptr<DFBAppCtx> m_appCtx;
};
