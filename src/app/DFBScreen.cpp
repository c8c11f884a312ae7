#include "app/DFBScreen.h"

#include "base/Log.h"

VELTO_LOG_MODULE("dfbapp");

DFBScreen::DFBScreen(GMainTask* task, std::unique_ptr<VTSurface> surface)
    : VTScreen(surface.get()), m_task(task), m_surface(std::move(surface)) {
    VLOG_DBG("DFBScreen[%p]::DFBScreen\n", static_cast<void*>(this));
    m_render = std::make_unique<VeltoTask>("render", &VTScreen::Render, static_cast<VTScreen*>(this));
    SetObserver(this);
}

DFBScreen::~DFBScreen() {
    VLOG_DBG("DFBScreen[%p]::~DFBScreen\n", static_cast<void*>(this));
    m_task->OnIdle(nullptr);
    SetObserver(nullptr);
    m_render.reset();
}

void DFBScreen::ScheduleRender() {
    m_task->OnIdle(m_render.get());
}
