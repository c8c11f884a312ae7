#pragma once

#include <cstdint>
#include <deque>

#include "base/Lock.h"
#include "downloader/DLDHttpRequest.h"
#include "downloader/NamedClass.h"

class DLDHttpClient;
class DLDScheduler;
class DLDSession;

/// The state of a task; the same values name the state a queued request asks for.
enum class DLDTaskState : int32_t { Idle = 0, Stopped = 1, Paused = 2, Running = 3 };

/// What the scheduler must do next for a task.
enum class DLDTaskAction : int32_t { None = 0, Stop = 1, Start = 2, Pause = 3, Resume = 4 };

/// One HTTP transfer job: the request (the task is its own request), the client that receives the response,
/// and the control requests that the scheduler thread carries out.
///
/// The client's thread constructs it, fills the request, starts, stops, pauses, resumes and destroys it. The
/// scheduler thread calls everything else. Destruction detaches the task from its session, so no callback
/// reaches it once the destructor has begun; a task is destroyed before its scheduler.
class DLDTaskBase : public NamedClass, public DLDHttpRequest {
public:
    DLDTaskBase(const char* name, DLDScheduler* scheduler, DLDHttpClient* client);
    ~DLDTaskBase() override;

    virtual bool Start();
    virtual bool Stop();
    virtual bool Pause();
    virtual bool Resume();

    // Scheduler thread, with the session's lock held.
    virtual bool OnHeadData(const char* data, int length);
    virtual bool OnBodyData(const void* data, int length);
    virtual void OnSessionStarted() {}
    virtual void OnSessionPaused() {}
    virtual void OnSessionResumed() {}
    virtual void OnSessionStopped() {}
    virtual void OnComplete();
    /// `code` is the HTTP status, 0 when no response arrived.
    virtual void OnError(int code);
    virtual void SetSession(DLDSession* session);
    virtual void ClearSession();
    virtual bool HasSession();
    /// Whether the scheduler drops the session when the transfer ends or stops.
    virtual bool IsOneShot() { return false; }
    virtual DLDTaskAction OnGetNextAction();
    /// Whether a request waits for the scheduler; asking consumes nothing.
    bool HasPendingRequest();
    /// Paused, by a request or because its client refused data: the transfer waits for a `Resume`.
    bool IsPaused();

protected:
    virtual void DoStart() {}
    virtual void DoStop() {}
    virtual void DoPause() {}
    virtual void DoResume() {}
    virtual void DoHeadData(const char* data, int length) {}
    virtual void DoBodyData(const void* data, int length) {}
    virtual void DoHeadAccepted(int length) {}
    virtual void DoBodyAccepted(unsigned length) {}

    /// Takes the task out of its scheduler; the first step of every destructor in the hierarchy.
    void Detach();

private:
    void ChangePendState(const char* label, DLDTaskState state, bool reset);
    void ChangeCurrState(const char* label, DLDTaskState state);

    DLDScheduler* const m_scheduler;
    DLDHttpClient* const m_client;
    bool m_detached = false;

    VT_Mutex m_lock;  // guards the fields below
    DLDSession* m_session = nullptr;
    DLDTaskState m_state = DLDTaskState::Idle;
    std::deque<DLDTaskState> m_pending;  // at most a Stopped and one other request
};
