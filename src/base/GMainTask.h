#pragma once

/// The main loop of a process: posted tasks, one idle task, timers and descriptor watches, all on the
/// default main context and run on the thread that first asked for the instance.

#include "base/GIOSource.h"
#include "base/GIdleSource.h"
#include "base/GMainRunner.h"
#include "base/GMsgSource.h"
#include "base/VTMainTask.h"

/// At the entry points that belong to the main loop's thread: an assertion (of the including file's log
/// module) when another thread calls.
#define VT_ASSERT_ON_MAIN_LOOP() VT_ASSERT(GMainTask::Instance().IsOwnerThread())

class GMainTask : public VTMainTask {
public:
    /// Created on the first call, which makes the calling thread the loop's owner; destroyed at exit.
    static GMainTask& Instance();
    ~GMainTask() override;

    void Run() override;
    void Stop() override;
    void PostTask(VeltoTask* task) override;
    /// Runs `message` at priority 120: after posted tasks, timers and watches.
    void OnIdle(VeltoMsg* message) override;
    /// The one descriptor watch of the loop (the display's input); null stops it. Loop thread only.
    void WatchFile(GIOHandler* handler);
    bool IsOwnerThread() const { return m_runner.IsOwnerThread(); }

    static constexpr int kIdlePriority = 120;

private:
    GMainTask();

    GMainRunner m_runner;
    GIOSource m_io;
    GIdleSource m_idle;
    GMsgSource m_messages;
};
