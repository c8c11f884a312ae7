#pragma once

/// A stream's worker thread: start, pause, resume, stop, an interruptible sleep and a loop of work slices.
/// `TaskStart`, `TaskPause`, `TaskResume` and `TaskStop` come from the player's thread; a pause or a stop
/// wakes a sleeping task at once.

#include <atomic>
#include <cstdint>
#include <string>

#include "base/Lock.h"
#include "base/VeltoThread.h"

class MMFrameTask : public VeltoThreadClient {
public:
    explicit MMFrameTask(std::string name);
    ~MMFrameTask() override;

    void TaskStart();
    void TaskPause();
    void TaskResume();
    void TaskStop();
    /// Sleeps until `ms` have passed or the task is paused, resumed, stopped or woken.
    void TaskSleep(int64_t ms);
    /// The same, but not begun, or ended, once `count` no longer holds `seen`: the side that moves the count
    /// calls `Wake` after it, so that nothing it adds between the caller's look and the sleep is missed.
    void TaskSleepUnlessCounted(int64_t ms, const std::atomic<uint64_t>& count, uint64_t seen);
    /// Ends the current sleep: what the task waits for may have come.
    void Wake();
    /// Blocks while paused; false once the task is to stop.
    bool ShouldContinueWork();
    const std::string& name() const { return m_name; }

    void ThreadProc() override { TaskLoop(); }
    void ThreadTerm() override;

protected:
    virtual void TaskLoop();
    /// One unit of work; false ends the thread.
    virtual bool TaskSlice();
    /// True while the thread should wait before its first slice.
    virtual bool WaitForStart() { return false; }
    virtual void OnTaskStart() {}
    virtual void OnTaskEnd() {}

private:
    static constexpr size_t kThreadNameLength = 15;  // what the system keeps of a thread's name

    const std::string m_name;
    const std::string m_threadName;  // m_name, cut to what a thread's name can hold
    VT_MutexCond m_lock;             // guards the two flags, and every sleep of the task
    bool m_running = false;
    bool m_paused = false;
    VeltoThreadPtr m_thread;
};
