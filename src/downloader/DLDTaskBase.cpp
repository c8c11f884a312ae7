#include "downloader/DLDTaskBase.h"

#include "base/Log.h"
#include "downloader/DLDHttpClient.h"
#include "downloader/DLDScheduler.h"

VELTO_LOG_MODULE("dldbase");

namespace {

constexpr int ToInt(DLDTaskState state) {
    return static_cast<int>(state);
}

// The state after a request is taken, and the action it asks for; None leaves the state alone.
struct Transition {
    DLDTaskState next;
    DLDTaskAction action;
};

Transition Apply(DLDTaskState current, DLDTaskState request) {
    using S = DLDTaskState;
    using A = DLDTaskAction;
    switch (request) {
        case S::Stopped:
            if (current == S::Paused || current == S::Running) {
                return {S::Stopped, A::Stop};
            }
            break;
        case S::Paused:
            if (current == S::Running) {
                return {S::Paused, A::Pause};
            }
            break;
        case S::Running:
            if (current == S::Idle) {
                return {S::Running, A::Start};
            }
            if (current == S::Paused) {
                return {S::Running, A::Resume};
            }
            break;
        case S::Idle:
            break;
    }
    return {current, A::None};
}

}  // namespace

DLDTaskBase::DLDTaskBase(const char* name, DLDScheduler* scheduler, DLDHttpClient* client)
    : NamedClass(name), m_scheduler(scheduler), m_client(client) {
    VT_ASSERT(m_scheduler);
    m_scheduler->AppendTask(this);
}

DLDTaskBase::~DLDTaskBase() {
    Detach();
}

void DLDTaskBase::Detach() {
    if (!m_detached) {
        m_detached = true;
        m_scheduler->RemoveTask(this);
    }
}

bool DLDTaskBase::Start() {
    DoStart();
    // The session comes first: a loop that served the request before the task had heard of its session
    // would end a one-shot session and leave the task a second one that nothing ends.
    m_scheduler->AppendTask(this);
    ChangePendState("Start", DLDTaskState::Running, true);
    m_scheduler->UpdateTask(this);
    return true;
}

bool DLDTaskBase::Stop() {
    DoStop();
    ChangePendState("Stop", DLDTaskState::Stopped, false);
    m_scheduler->UpdateTask(this);
    return true;
}

bool DLDTaskBase::Pause() {
    DoPause();
    ChangePendState("Pause", DLDTaskState::Paused, false);
    m_scheduler->UpdateTask(this);
    return true;
}

bool DLDTaskBase::Resume() {
    DoResume();
    ChangePendState("Resume", DLDTaskState::Running, false);
    m_scheduler->UpdateTask(this);
    return true;
}

void DLDTaskBase::ChangePendState(const char* label, DLDTaskState state, bool reset) {
    VT_AutoLock lock(m_lock);
    VLOG_DBG("DLDTaskBase[%s]::%s[%s](%d), Reset(%d)\n", GetName(), "ChangePendState", label, ToInt(state),
             reset ? 1 : 0);
    if (reset) {
        m_state = DLDTaskState::Idle;
        m_pending.clear();
    }
    if (state == DLDTaskState::Stopped) {
        m_pending.clear();
        m_pending.push_back(state);
    } else if (m_pending.empty() || m_pending.back() == DLDTaskState::Stopped) {
        m_pending.push_back(state);
    } else {
        m_pending.back() = state;
    }
}

void DLDTaskBase::ChangeCurrState(const char* label, DLDTaskState state) {
    VT_AutoLock lock(m_lock);
    const DLDTaskState old = m_state;
    m_state = state;
    VLOG_DBG("DLDTaskBase[%s]::%s[%s](%d -> %d)\n", GetName(), "ChangeCurrState", label, ToInt(old),
             ToInt(state));
}

DLDTaskAction DLDTaskBase::OnGetNextAction() {
    VT_AutoLock lock(m_lock);
    const DLDTaskState before = m_state;
    DLDTaskState request = DLDTaskState::Idle;
    Transition result{m_state, DLDTaskAction::None};
    if (!m_pending.empty()) {
        request = m_pending.front();
        m_pending.pop_front();
        result = Apply(m_state, request);
        m_state = result.next;
    }
    VLOG_DBG("DLDTaskBase[%s]::%s::CurrState(%d), PendState(%d) -> Action(%d)\n", GetName(),
             "OnGetNextAction", ToInt(before), ToInt(request), static_cast<int>(result.action));
    return result.action;
}

bool DLDTaskBase::HasPendingRequest() {
    VT_AutoLock lock(m_lock);
    return !m_pending.empty();
}

bool DLDTaskBase::IsPaused() {
    VT_AutoLock lock(m_lock);
    return m_state == DLDTaskState::Paused;
}

bool DLDTaskBase::OnHeadData(const char* data, int length) {
    DoHeadData(data, length);
    const bool accepted = m_client == nullptr || m_client->OnHeadReceived(data, length);
    if (accepted) {
        DoHeadAccepted(length);
    } else {
        ChangeCurrState("AutoPause", DLDTaskState::Paused);
        Pause();
    }
    return accepted;
}

bool DLDTaskBase::OnBodyData(const void* data, int length) {
    DoBodyData(data, length);
    const bool accepted =
        m_client == nullptr || m_client->OnBodyReceived(data, static_cast<unsigned>(length));
    if (accepted) {
        DoBodyAccepted(static_cast<unsigned>(length));
    } else {
        ChangeCurrState("AutoPause", DLDTaskState::Paused);
        Pause();
    }
    return accepted;
}

void DLDTaskBase::OnComplete() {
    if (m_client != nullptr) {
        m_client->OnHttpFinish(false, 0);
    }
}

void DLDTaskBase::OnError(int code) {
    if (m_client != nullptr) {
        m_client->OnHttpFinish(true, code);
    }
}

void DLDTaskBase::SetSession(DLDSession* session) {
    VT_AutoLock lock(m_lock);
    m_session = session;
}

void DLDTaskBase::ClearSession() {
    VT_AutoLock lock(m_lock);
    m_session = nullptr;
}

bool DLDTaskBase::HasSession() {
    VT_AutoLock lock(m_lock);
    return m_session != nullptr;
}
