#pragma once

#include <cstdint>

#include "base/Lock.h"
#include "downloader/DLDTaskBase.h"

/// The backend object that performs one task's transfer; owned by its scheduler.
///
/// Every call into the task is made under the session's lock, so a task that is being destroyed waits in
/// `DetachTask` until a delivery in progress has returned, and gets none afterwards.
class DLDSession {
public:
    explicit DLDSession(DLDTaskBase* task) : m_task(task) {}
    virtual ~DLDSession() = default;
    DLDSession(const DLDSession&) = delete;
    DLDSession& operator=(const DLDSession&) = delete;

    /// Prepares the transfer from the task's request.
    virtual bool UpdateFromTask() = 0;

    void AttachToTask();
    void DetachTask();
    bool IsDetached();
    bool IsForTask(const DLDTaskBase* task);
    DLDTaskAction GetNextAction();
    /// A detached session counts as pending too: the scheduler has to destroy it.
    bool HasPendingWork();
    /// The transfer is held until its task resumes it, and nothing else is asked of it.
    bool IsHeld();
    bool IsOneShot();
    bool DeliverHead(const char* data, int length);
    bool DeliverBody(const void* data, int length);
    void NotifyComplete();
    void NotifyError();
    void NotifyStarted();
    void NotifyPaused();
    void NotifyResumed();
    void NotifyStopped();

    void SetCode(int32_t code) { m_code = code; }
    int32_t GetCode() const { return m_code; }

protected:
    /// For the backend's own reads of the request, under the session's lock.
    template <typename F>
    bool WithTask(F&& body) {
        VT_AutoLock lock(m_lock);
        return m_task != nullptr && body(*m_task);
    }

private:
    int32_t m_code = 0;  // the HTTP status reported when the transfer fails; scheduler thread only

    VT_Mutex m_lock;  // guards the field below and every call into the task
    DLDTaskBase* m_task;
};
