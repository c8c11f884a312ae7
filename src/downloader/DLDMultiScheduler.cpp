#include "downloader/DLDMultiScheduler.h"

#include <algorithm>

#include "base/Log.h"
#include "downloader/DLDTaskBase.h"

VELTO_LOG_MODULE("dldbase");

DLDMultiScheduler::DLDMultiScheduler(const char* name, DLDMultiSchedulerHelper* helper_)
    : DLDScheduler(name), helper(helper_) {
    VLOG_DBG("%s\n", "DLDMultiScheduler");
    VT_ASSERT(helper);
}

DLDMultiScheduler::~DLDMultiScheduler() {
    VLOG_DBG("%s\n", "~DLDMultiScheduler");
    Term();
}

void DLDMultiScheduler::Wake() {
    m_cond.Signal();
    helper->Wakeup();
}

bool DLDMultiScheduler::Start() {
    VLOG_DBG("%s\n", "Start");
    {
        VT_AutoLock lock(m_cond);
        m_running = true;
        m_paused = false;
    }
    StartRunLoop();
    return true;
}

bool DLDMultiScheduler::Stop() {
    VLOG_DBG("%s\n", "Stop");
    VT_AutoLock lock(m_cond);
    m_running = false;
    Wake();
    return true;
}

bool DLDMultiScheduler::Pause() {
    VLOG_DBG("%s\n", "Pause");
    VT_AutoLock lock(m_cond);
    m_paused = true;
    Wake();
    return true;
}

bool DLDMultiScheduler::Resume() {
    VLOG_DBG("%s\n", "Resume");
    VT_AutoLock lock(m_cond);
    m_paused = false;
    Wake();
    return true;
}

DLDSessionList::iterator DLDMultiScheduler::Find(DLDSessionList& list, const DLDTaskBase* task) {
    return std::find_if(list.begin(), list.end(),
                        [task](const DLDSessionPtr& s) { return s->IsForTask(task); });
}

bool DLDMultiScheduler::AppendTask(DLDTaskBase* task) {
    VLOG_DBG("%s(%s)\n", "AppendTask", task ? task->GetName() : "null");
    VT_AutoLock lock(m_cond);
    if (Find(m_active, task) != m_active.end() || Find(m_waiting, task) != m_waiting.end()) {
        // A served task that was started again: the loop may be asleep, so it must hear of the request.
        Wake();
        return false;
    }
    DLDSessionPtr session;
    const auto idle = Find(m_idle, task);
    if (idle != m_idle.end()) {
        session = std::move(*idle);
        m_idle.erase(idle);
    } else {
        session = helper->CreateSession(task);
    }
    if (!session) {
        return false;
    }
    session->AttachToTask();
    m_waiting.push_back(std::move(session));
    Wake();
    return true;
}

bool DLDMultiScheduler::RemoveTask(DLDTaskBase* task) {
    VLOG_DBG("%s(%s)\n", "RemoveTask", task ? task->GetName() : "null");
    VT_AutoLock lock(m_cond);
    bool found = false;
    for (DLDSessionList* list : {&m_active, &m_waiting, &m_idle}) {
        const auto it = Find(*list, task);
        if (it != list->end()) {
            (*it)->DetachTask();
            found = true;
            break;
        }
    }
    Wake();
    return found;
}

void DLDMultiScheduler::UpdateTask(DLDTaskBase* task) {
    // On the loop's own thread the request comes from inside a transfer callback, perhaps with the lock
    // held already; the loop is awake and sees it on its next pass.
    if (OnLoopThread()) {
        return;
    }
    VT_AutoLock lock(m_cond);
    Wake();
}

void DLDMultiScheduler::StartRunLoop() {
    RunLoop(true);
}

bool DLDMultiScheduler::IsSleeping() {
    VT_AutoLock lock(m_cond);
    return m_sleeping;
}

void DLDMultiScheduler::RunLoop(bool exitWhenDone) {
    m_loopThread = std::this_thread::get_id();
    if (exitWhenDone) {
        ScheduleAndExit();
    } else {
        Schedule();
    }
    {
        VT_AutoLock lock(m_cond);
        m_running = false;
        m_paused = true;
    }
    Term();
    m_loopThread = std::thread::id();
}

void DLDMultiScheduler::Term() {
    VT_AutoLock lock(m_cond);
    VLOG_DBG("%s\n", "Term");
    FreeList(m_active);
    FreeList(m_idle);
    FreeList(m_waiting);
}

void DLDMultiScheduler::FreeList(DLDSessionList& list) {
    while (!list.empty()) {
        DLDSessionPtr session = std::move(list.front());
        list.pop_front();
        VT_ASSERT(session);
        helper->DestorySession(std::move(session));
    }
}

bool DLDMultiScheduler::RunSlice(const char* caller) {
    bool done = false;
    std::list<DLDSession*> fin;
    std::list<DLDSession*> err;
    if (!helper->RunOnce(&done, fin, err)) {
        VLOG_ERR("%s: Failed to run slice\n", caller);
        return false;
    }
    HandleResults(fin, err);
    ProcessActive();
    ++m_passes;
    return true;
}

void DLDMultiScheduler::Schedule() {
    while (WaitForWork()) {
        if (UpdateQueues() && !RunSlice("Schedule")) {
            break;
        }
    }
}

void DLDMultiScheduler::ScheduleAndExit() {
    if (!WaitForWork()) {
        return;
    }
    do {
        if (UpdateQueues() && !RunSlice("ScheduleAndExit")) {
            break;
        }
    } while (WaitForEnd());
}

bool DLDMultiScheduler::HasWorkLocked() {
    // Transfers held for readers that don't read need nothing until a reader resumes one, which wakes
    // the loop: a player paused for an hour costs no CPU.
    const auto moving = [](const DLDSessionPtr& s) { return !s->IsHeld(); };
    const auto pending = [](const DLDSessionPtr& s) { return s->HasPendingWork(); };
    return std::any_of(m_active.begin(), m_active.end(), moving) ||
           std::any_of(m_waiting.begin(), m_waiting.end(), pending) ||
           std::any_of(m_idle.begin(), m_idle.end(), pending);
}

bool DLDMultiScheduler::WaitForWork() {
    VT_AutoLock lock(m_cond);
    while (m_running && (m_paused || !HasWorkLocked())) {
        m_sleeping = true;
        m_cond.Wait(nullptr);
        m_sleeping = false;
    }
    return m_running;
}

bool DLDMultiScheduler::WaitForEnd() {
    VT_AutoLock lock(m_cond);
    // Transfers held for their readers, and sessions still to get a request, wait to move again rather than
    // end the run; idle sessions with nothing to send do.
    const auto waitingToMove = [this] {
        return !HasWorkLocked() && (!m_active.empty() || !m_waiting.empty());
    };
    while (m_running && (m_paused || waitingToMove())) {
        m_sleeping = true;
        m_cond.Wait(nullptr);
        m_sleeping = false;
    }
    return m_running && HasWorkLocked();
}

bool DLDMultiScheduler::UpdateQueues() {
    VT_AutoLock lock(m_cond);
    ProcessIdle(m_waiting);
    ProcessIdle(m_idle);
    return !m_active.empty();
}

void DLDMultiScheduler::ProcessIdle(DLDSessionList& list) {
    for (auto it = list.begin(); it != list.end();) {
        const auto next = std::next(it);
        if ((*it)->IsDetached()) {
            helper->DestorySession(std::move(*it));
            list.erase(it);
        } else {
            switch ((*it)->GetNextAction()) {
                case DLDTaskAction::Start:
                    StartSession(list, it);
                    break;
                case DLDTaskAction::Resume: {
                    DLDSession* session = it->get();
                    m_active.splice(m_active.end(), list, it);
                    helper->AppendSession(session);
                    session->NotifyResumed();
                    break;
                }
                default:
                    break;
            }
        }
        it = next;
    }
}

void DLDMultiScheduler::StartSession(DLDSessionList& list, DLDSessionList::iterator it) {
    DLDSession* session = it->get();
    if (!session->UpdateFromTask()) {
        // No transfer can be made: the task hears of it now instead of waiting for an end that never comes.
        VLOG_ERR("%s: no transfer for session %p\n", "StartSession", static_cast<void*>(session));
        session->SetCode(0);
        session->NotifyError();
        if (session->IsOneShot()) {
            session->DetachTask();
            DLDSessionPtr owned = std::move(*it);
            list.erase(it);
            helper->DestorySession(std::move(owned));
        } else if (&list != &m_idle) {
            m_idle.splice(m_idle.end(), list, it);
        }
        return;
    }
    m_active.splice(m_active.end(), list, it);
    helper->AppendSession(session);
    session->NotifyStarted();
}

void DLDMultiScheduler::HandleResults(std::list<DLDSession*>& fin, std::list<DLDSession*>& err) {
    VT_AutoLock lock(m_cond);
    ProcessResults(fin, false);
    ProcessResults(err, true);
}

void DLDMultiScheduler::ProcessResults(std::list<DLDSession*>& list, bool failed) {
    for (DLDSession* raw : list) {
        DLDSessionPtr session;
        for (auto it = m_active.begin(); it != m_active.end();) {
            if (it->get() == raw) {
                session = std::move(*it);
                it = m_active.erase(it);
            } else {
                ++it;
            }
        }
        if (!session) {
            continue;
        }
        helper->RemoveSession(session.get());
        if (session->IsDetached()) {
            helper->DestorySession(std::move(session));
            continue;
        }
        if (failed) {
            session->NotifyError();
        } else {
            session->NotifyComplete();
        }
        Retire(std::move(session));
    }
}

void DLDMultiScheduler::Retire(DLDSessionPtr session) {
    if (session->IsOneShot()) {
        session->DetachTask();
        helper->DestorySession(std::move(session));
    } else {
        m_idle.push_back(std::move(session));
    }
}

void DLDMultiScheduler::ProcessActive() {
    VT_AutoLock lock(m_cond);
    for (auto it = m_active.begin(); it != m_active.end();) {
        const auto next = std::next(it);
        DLDSession* session = it->get();
        if (session->IsDetached()) {
            helper->RemoveSession(session);
            helper->DestorySession(std::move(*it));
            m_active.erase(it);
        } else {
            switch (session->GetNextAction()) {
                case DLDTaskAction::Pause:
                    helper->PauseSession(session);
                    m_waiting.splice(m_waiting.end(), m_active, it);
                    session->NotifyPaused();
                    break;
                case DLDTaskAction::Stop: {
                    DLDSessionPtr owned = std::move(*it);
                    m_active.erase(it);
                    owned->NotifyStopped();
                    helper->RemoveSession(owned.get());
                    Retire(std::move(owned));
                    break;
                }
                case DLDTaskAction::Resume:
                    helper->ResumeSession(session);
                    session->NotifyResumed();
                    break;
                default:
                    break;
            }
        }
        it = next;
    }
}
