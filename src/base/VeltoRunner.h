#pragma once

#include <atomic>
#include <thread>

#include "base/Log.h"
#include "base/VeltoMsgQueue.h"
#include "base/VeltoThread.h"

/// A worker thread that runs posted messages one at a time, in posting order.
///
/// Stop it either with `PostQuit` then `WaitQuit` (everything posted before the quit runs first), or with
/// `Shutdown`, which joins at once when the runner is idle only for a `VeltoTimer` (a plain runner leaves its
/// wait only when a message comes).
class VeltoRunner : public VeltoThreadClient {
public:
    VeltoRunner() = default;
    ~VeltoRunner() override;

    /// Starts the thread. `name` names it (a literal of at most 15 characters).
    void Run(const char* name = nullptr);
    /// Takes ownership; the runner must be running.
    void PostTask(VeltoTask* task);
    void PostQuit();
    void WaitQuit();
    void Shutdown();
    bool IsRunning();
    /// True on the runner's own thread while it runs its loop: for handlers that state where they run.
    bool OnRunnerThread() const { return std::this_thread::get_id() == m_threadId.load(); }

    void ThreadProc() override;
    void ThreadTerm() override { m_running.store(false); }

protected:
    /// Waits for the next message; a plain runner without limit.
    virtual VeltoMsg* PeakMessage() { return PeakMessage(-1); }
    /// Called after every pass of the loop, with or without a message, on the runner's thread.
    virtual void OnMsgProcessed() {}
    VeltoMsg* PeakMessage(int timeout);

private:
    std::atomic<bool> m_running{false};
    std::atomic<std::thread::id> m_threadId{};  // of the loop while it runs, none otherwise
    VT_Mutex m_lock;                            // guards starting and stopping the thread
    VeltoMsgQueue m_queue;
    VeltoThreadPtr m_thread;
};

/// Stops at a handler called off the runner's thread: state that the handler guards by running there alone
/// would otherwise be raced.
#define VT_ASSERT_ON_RUNNER(runner) VT_ASSERT((runner).OnRunnerThread())

/// A runner whose wait for the next message is bounded by an interval, so that `OnMsgProcessed` also ticks
/// while no message comes.
class VeltoTimer : public VeltoRunner {
public:
    VeltoTimer() = default;
    /// Read at each wait: a change applies from the next pass.
    void SetInterval(int milliseconds) { m_interval.store(milliseconds); }
    int GetInterval() const { return m_interval.load(); }

protected:
    VeltoMsg* PeakMessage() override { return VeltoRunner::PeakMessage(m_interval.load()); }

private:
    std::atomic<int> m_interval{100};
};
