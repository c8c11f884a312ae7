#include "downloader/DLDTask.h"

#include "base/Log.h"
#include "downloader/DLDTaskClient.h"

VELTO_LOG_MODULE("dldbase");

DLDTask::DLDTask(const char* name, DLDScheduler* scheduler, DLDHttpClient* client, DLDTaskClient* taskClient)
    : DLDTaskBase(name, scheduler, client), m_taskClient(taskClient) {}

DLDTask::~DLDTask() {
    // Before the fields go: the scheduler thread may be delivering data into them.
    Detach();
}

void DLDTask::DoStart() {
    VLOG_DBG("DLDTask[%s]::%s\n", GetName(), "DoStart");
    VT_AutoLock lock(m_lock);
    m_headBytes = 0;
    m_bodyBytes = 0;
    m_headStarted = false;
    m_bodyStarted = false;
}

void DLDTask::DoHeadData(const char* data, int length) {
    bool first = false;
    {
        VT_AutoLock lock(m_lock);
        first = !m_headStarted;
        m_headStarted = true;
        // Lines after the body are its trailers, not the head of another response.
        if (!m_bodyStarted) {
            m_response.OnHeadReceived(data, length);
        }
    }
    if (first && m_taskClient != nullptr) {
        m_taskClient->OnTaskStarted();
    }
}

void DLDTask::DoBodyData(const void* data, int length) {
    bool first = false;
    {
        VT_AutoLock lock(m_lock);
        first = !m_bodyStarted;
        m_headDone = true;
        m_bodyStarted = true;
    }
    if (first && m_taskClient != nullptr) {
        m_taskClient->OnTaskHeadDone();
        m_taskClient->OnTaskBodyStarted();
    }
}

void DLDTask::DoHeadAccepted(int length) {
    VT_AutoLock lock(m_lock);
    m_headBytes += length;
}

void DLDTask::DoBodyAccepted(unsigned length) {
    {
        VT_AutoLock lock(m_lock);
        m_bodyBytes += length;
    }
    if (m_taskClient != nullptr) {
        m_taskClient->OnTaskProgress(length);
    }
}

void DLDTask::OnComplete() {
    uint64_t received = 0;
    {
        VT_AutoLock lock(m_lock);
        m_response.SetContentSize(static_cast<int64_t>(m_bodyBytes));
        m_completed = true;
        received = m_bodyBytes;
    }
    if (m_taskClient != nullptr) {
        m_taskClient->OnTaskFinished(false, static_cast<int64_t>(received));
    }
}

void DLDTask::OnError(int code) {
    uint64_t received = 0;
    {
        VT_AutoLock lock(m_lock);
        m_failed = true;
        received = m_bodyBytes;
    }
    if (m_taskClient != nullptr) {
        m_taskClient->OnTaskFinished(true, static_cast<int64_t>(received));
    }
}

bool DLDTask::IsOneShot() {
    VT_AutoLock lock(m_lock);
    return m_oneShot;
}

void DLDTask::SetOneShot(bool oneShot) {
    VT_AutoLock lock(m_lock);
    m_oneShot = oneShot;
}

bool DLDTask::IsCompleted() {
    VT_AutoLock lock(m_lock);
    return m_completed;
}

bool DLDTask::IsFailed() {
    VT_AutoLock lock(m_lock);
    return m_failed;
}

bool DLDTask::IsHeadReady() {
    VT_AutoLock lock(m_lock);
    return HeadReadyLocked();
}

int DLDTask::GetHttpCode() {
    VT_AutoLock lock(m_lock);
    return HeadReadyLocked() ? m_response.GetHttpCode() : 0;
}

bool DLDTask::IsLiveStream() {
    VT_AutoLock lock(m_lock);
    if (!HeadReadyLocked()) {
        VLOG_ERR("Invalid call\n");
        return false;
    }
    return m_response.IsNotSeekable();
}

int64_t DLDTask::GetContentSize() {
    VT_AutoLock lock(m_lock);
    return m_response.GetContentSize();
}

int64_t DLDTask::GetRangeStart() {
    VT_AutoLock lock(m_lock);
    return m_response.GetRangeStart();
}

int64_t DLDTask::GetRangeEnd() {
    VT_AutoLock lock(m_lock);
    return m_response.GetRangeEnd();
}
