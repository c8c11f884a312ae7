#include "downloader/DLDSingleScheduler.h"

#include "base/Log.h"

VELTO_LOG_MODULE("dldbase");

DLDSingleScheduler::DLDSingleScheduler(const char* name, DLDSingleScheduleHelper* helper_)
    : DLDScheduler(name), helper(helper_) {
    VT_ASSERT(helper);
}

DLDSingleScheduler::~DLDSingleScheduler() {
    if (m_session) {
        helper->DestorySession(std::move(m_session));
    }
}

bool DLDSingleScheduler::AppendTask(DLDTaskBase* task) {
    if (m_session) {
        helper->DestorySession(std::move(m_session));
    }
    m_session = helper->CreateSession(task);
    return true;
}

bool DLDSingleScheduler::RemoveTask(DLDTaskBase* task) {
    if (!m_session || !m_session->IsForTask(task)) {
        return false;
    }
    helper->DestorySession(std::move(m_session));
    return true;
}

bool DLDSingleScheduler::Start() {
    if (!m_session) {
        return false;
    }
    m_session->UpdateFromTask();
    helper->RunSession(m_session.get());
    return true;
}
