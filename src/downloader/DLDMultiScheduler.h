#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "base/Lock.h"
#include "downloader/DLDMultiSchedulerHelper.h"
#include "downloader/DLDScheduler.h"

/// Runs any number of transfers in one loop over three lists of sessions.
///
/// The loop runs on one thread (the caller's in `StartRunLoop`, its own in `DLDMultiSchedulerThread`); it
/// sleeps on its condition, using no CPU, whenever it is stopped or paused or no session has anything to
/// do. Lock order: the scheduler's lock, then a session's, then its task's.
class DLDMultiScheduler : public DLDScheduler {
public:
    DLDMultiScheduler(const char* name, DLDMultiSchedulerHelper* helper);
    ~DLDMultiScheduler() override;

    bool Stop() override;
    bool Start() override;
    bool Pause() override;
    bool Resume() override;
    bool AppendTask(DLDTaskBase* task) override;
    bool RemoveTask(DLDTaskBase* task) override;
    void UpdateTask(DLDTaskBase* task) override;
    /// Runs the loop on the caller's thread until every transfer has ended.
    virtual void StartRunLoop();

    /// True while the loop sleeps on its condition with no time limit.
    bool IsSleeping();
    /// Passes of the loop so far; one that sleeps makes none.
    uint64_t LoopPasses() const { return m_passes.load(); }

protected:
    void RunLoop(bool exitWhenDone);
    void Term();

private:
    void Schedule();
    void ScheduleAndExit();
    bool RunSlice(const char* caller);
    bool WaitForWork();
    bool WaitForEnd();
    bool HasWorkLocked();
    bool UpdateQueues();
    void ProcessIdle(DLDSessionList& list);
    void StartSession(DLDSessionList& list, DLDSessionList::iterator it);
    void HandleResults(std::list<DLDSession*>& fin, std::list<DLDSession*>& err);
    void ProcessResults(std::list<DLDSession*>& list, bool failed);
    void ProcessActive();
    void Retire(DLDSessionPtr session);
    void FreeList(DLDSessionList& list);
    DLDSessionList::iterator Find(DLDSessionList& list, const DLDTaskBase* task);
    void Wake();
    bool OnLoopThread() const { return m_loopThread.load() == std::this_thread::get_id(); }

    DLDMultiSchedulerHelper* const helper;
    std::atomic<std::thread::id> m_loopThread{};
    std::atomic<uint64_t> m_passes{0};

    VT_MutexCond m_cond;  // guards the fields below; the loop sleeps on it
    bool m_running = false;
    bool m_paused = false;
    bool m_sleeping = false;
    DLDSessionList m_active;   // registered with the transfer engine
    DLDSessionList m_waiting;  // just given to a task, or paused by an explicit Pause
    DLDSessionList m_idle;     // ended or stopped, kept for their tasks
};
