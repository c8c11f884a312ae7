#pragma once

/// The screen of the application process: every notice that something needs painting becomes one deferred
/// render at the main task's idle priority.

#include <memory>

#include "base/GMainTask.h"
#include "display/VTScreen.h"
#include "display/VTSurface.h"

class DFBScreen : public VTScreen, public VTViewTreeObserver {
public:
    /// Takes the surface; borrows the main task.
    DFBScreen(GMainTask* task, std::unique_ptr<VTSurface> surface);
    ~DFBScreen() override;

    void OnTreeDirty(VTViewTree* tree) override { ScheduleRender(); }
    virtual void ScheduleRender();

private:
    GMainTask* m_task;
    std::unique_ptr<VTSurface> m_surface;
    std::unique_ptr<VeltoTask> m_render;
};
