#pragma once

#include "base/VeltoTask.h"

/// The main-loop task runner as views and applications see it.
class VTMainTask {
public:
    virtual ~VTMainTask() = default;
    virtual void Run() = 0;
    /// Callable from any thread; `Run` returns after the current dispatch.
    virtual void Stop() = 0;
    /// Takes ownership of `task` and runs it once on the loop's thread, in posting order. Any thread.
    virtual void PostTask(VeltoTask* task) = 0;
    /// Runs `message` (not owned) once when the loop is next idle; repeated requests before then coalesce
    /// into one run of the first. Loop thread only.
    virtual void OnIdle(VeltoMsg* message) = 0;
};
