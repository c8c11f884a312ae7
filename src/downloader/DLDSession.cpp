#include "downloader/DLDSession.h"

void DLDSession::AttachToTask() {
    VT_AutoLock lock(m_lock);
    if (m_task != nullptr) {
        m_task->SetSession(this);
    }
}

void DLDSession::DetachTask() {
    VT_AutoLock lock(m_lock);
    if (m_task != nullptr) {
        m_task->ClearSession();
        m_task = nullptr;
    }
}

bool DLDSession::IsDetached() {
    VT_AutoLock lock(m_lock);
    return m_task == nullptr;
}

bool DLDSession::IsForTask(const DLDTaskBase* task) {
    VT_AutoLock lock(m_lock);
    return m_task != nullptr && m_task == task;
}

DLDTaskAction DLDSession::GetNextAction() {
    VT_AutoLock lock(m_lock);
    return m_task != nullptr ? m_task->OnGetNextAction() : DLDTaskAction::None;
}

bool DLDSession::HasPendingWork() {
    VT_AutoLock lock(m_lock);
    return m_task == nullptr || m_task->HasPendingRequest();
}

bool DLDSession::IsHeld() {
    VT_AutoLock lock(m_lock);
    return m_task != nullptr && m_task->IsPaused() && !m_task->HasPendingRequest();
}

bool DLDSession::IsOneShot() {
    VT_AutoLock lock(m_lock);
    return m_task == nullptr || m_task->IsOneShot();
}

bool DLDSession::DeliverHead(const char* data, int length) {
    VT_AutoLock lock(m_lock);
    return m_task != nullptr && m_task->OnHeadData(data, length);
}

bool DLDSession::DeliverBody(const void* data, int length) {
    VT_AutoLock lock(m_lock);
    return m_task != nullptr && m_task->OnBodyData(data, length);
}

void DLDSession::NotifyComplete() {
    VT_AutoLock lock(m_lock);
    if (m_task != nullptr) {
        m_task->OnComplete();
    }
}

void DLDSession::NotifyError() {
    VT_AutoLock lock(m_lock);
    if (m_task != nullptr) {
        m_task->OnError(m_code);
    }
}

void DLDSession::NotifyStarted() {
    VT_AutoLock lock(m_lock);
    if (m_task != nullptr) {
        m_task->OnSessionStarted();
    }
}

void DLDSession::NotifyPaused() {
    VT_AutoLock lock(m_lock);
    if (m_task != nullptr) {
        m_task->OnSessionPaused();
    }
}

void DLDSession::NotifyResumed() {
    VT_AutoLock lock(m_lock);
    if (m_task != nullptr) {
        m_task->OnSessionResumed();
    }
}

void DLDSession::NotifyStopped() {
    VT_AutoLock lock(m_lock);
    if (m_task != nullptr) {
        m_task->OnSessionStopped();
    }
}
