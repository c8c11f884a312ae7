#include "app/DFBAppCtx.h"

#include "base/Log.h"
#include "display/DeviceConfig.h"

VELTO_LOG_MODULE("dfbapp");

DFBAppCtx::DFBAppCtx(GMainTask* task, DFBSurfaceProvider* provider) : m_task(task), m_dfbctx(provider) {
    VT_ASSERT(task);
    VT_ASSERT(provider);
}

DFBAppCtx::~DFBAppCtx() {
    DFBAppCtx::Term();
}

bool DFBAppCtx::Init(const SurfaceGetter& getter) {
    return InitScreen(getter) && InitInput();
}

void DFBAppCtx::Term() {
    TermInput();
    TermScreen();
}

std::unique_ptr<VTSurface> DFBAppCtx::GetDefaultSurface(DFBSurfaceProvider* provider) {
    return DeviceConfig::GetDefaultScreenSurface(provider);
}

std::unique_ptr<VTSurface> DFBAppCtx::GetScreenSurface(const SurfaceGetter& getter) {
    VLOG_DBG("DFBAppCtx[%p]::%s\n", static_cast<void*>(this), __func__);
    std::unique_ptr<VTSurface> surface;
    if (getter) {
        VLOG_DBG("Call customer function to get surface\n");
        surface = getter(m_dfbctx);
    }
    if (!surface) {
        VLOG_DBG("Call default function to get surface\n");
        surface = GetDefaultSurface(m_dfbctx);
    }
    VLOG_DBG("GetSurface result: %p\n", static_cast<void*>(surface.get()));
    return surface;
}

bool DFBAppCtx::InitScreen(const SurfaceGetter& getter) {
    VT_ASSERT(!m_screen.get());
    VT_ASSERT(m_task);
    VT_ASSERT(m_dfbctx);
    std::unique_ptr<VTSurface> surface = GetScreenSurface(getter);
    if (!surface) {
        VLOG_ERR("Failed to create DFBSurface\n");
        return false;
    }
    m_screen = std::make_unique<DFBScreen>(m_task, std::move(surface));
    return true;
}

bool DFBAppCtx::InitInput() {
    VT_ASSERT(!m_input.get());
    VT_ASSERT(!m_iowath.get());
    VT_ASSERT(m_task);
    VT_ASSERT(m_dfbctx);
    DFBHandle<IDirectFBEventBuffer> buffer = m_dfbctx->GetInput();
    if (!buffer) {
        VLOG_ERR("Failed to get DFBInputBuffer\n");
        return false;
    }
    m_input = std::make_unique<DFBInputHandler>(std::move(buffer), nullptr);
    m_iowath = std::make_unique<InputWatch>(m_input.get());
    m_task->WatchFile(m_iowath.get());
    return true;
}

void DFBAppCtx::TermInput() {
    VT_ASSERT(m_task);
    if (m_iowath) {
        m_task->WatchFile(nullptr);
    }
    m_iowath.reset();
    m_input.reset();
}

void DFBAppCtx::TermScreen() {
    VT_ASSERT(m_dfbctx);
    if (!m_screen) {
        return;  // never made, or gone already: nothing of the provider's to release
    }
    m_screen.reset();
    m_dfbctx->CleanDisplaySurfaceContext();
}
