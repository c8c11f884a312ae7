#pragma once

/// The display and input of the application process: the screen, the DirectFB input handler and the main
/// loop's watch that feeds it. Lent to each application in turn; made once per foreground period.

#include <functional>
#include <memory>

#include "app/DFBScreen.h"
#include "base/GInputHandler.h"
#include "display/DFBInputHandler.h"
#include "display/DFBSurfaceProvider.h"

class DFBAppCtx {
public:
    /// The process's own choice of screen surface; may answer null.
    using SurfaceGetter = std::function<std::unique_ptr<VTSurface>(DFBSurfaceProvider*)>;
    using InputWatch = GInputHandler<DFBEvent, DFBInputHandler::kBatch>;

    /// Borrows both.
    DFBAppCtx(GMainTask* task, DFBSurfaceProvider* provider);
    virtual ~DFBAppCtx();
    DFBAppCtx(const DFBAppCtx&) = delete;
    DFBAppCtx& operator=(const DFBAppCtx&) = delete;

    virtual DFBScreen* GetScreen() { return m_screen.get(); }
    virtual DFBInputHandler* GetInput() { return m_input.get(); }
    /// The screen, then the input; no input without a screen.
    virtual bool Init(const SurfaceGetter& getter);
    /// Input first, then the screen; what a failed `Init` made goes too.
    virtual void Term();
    virtual std::unique_ptr<VTSurface> GetDefaultSurface(DFBSurfaceProvider* provider);

    DFBSurfaceProvider* GetSurfaceProvider() const { return m_dfbctx; }

private:
    std::unique_ptr<VTSurface> GetScreenSurface(const SurfaceGetter& getter);
    bool InitScreen(const SurfaceGetter& getter);
    bool InitInput();
    void TermInput();
    void TermScreen();

    GMainTask* m_task;
    DFBSurfaceProvider* m_dfbctx;
    std::unique_ptr<DFBScreen> m_screen;
    std::unique_ptr<DFBInputHandler> m_input;
    std::unique_ptr<InputWatch> m_iowath;
};
