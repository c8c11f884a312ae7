#include "downloader/DLDMultiSchedulerThread.h"

#include "base/Log.h"
#include "downloader/DLDCURLHelpers.h"

VELTO_LOG_MODULE("dldbase");

std::unique_ptr<DLDMultiSchedulerThread> DLDMultiSchedulerThread::Create(const char* name) {
    std::unique_ptr<DLDMultiSchedulerHelper> helper = CreateMultiHelper(name);
    if (!helper) {
        return nullptr;
    }
    return std::make_unique<DLDMultiSchedulerThread>(name, std::move(helper));
}

DLDMultiSchedulerThread::DLDMultiSchedulerThread(const char* name,
                                                 std::unique_ptr<DLDMultiSchedulerHelper> helper)
    : DLDMultiScheduler(name, helper.get()), m_helper(std::move(helper)) {}

DLDMultiSchedulerThread::~DLDMultiSchedulerThread() {
    m_thread.reset();
    Term();
    m_helper.reset();
}

void DLDMultiSchedulerThread::StartRunLoop() {
    VT_ASSERT(!m_thread.get());
    m_thread = std::make_unique<VeltoThread>(this, "CURL");
}

void DLDMultiSchedulerThread::ThreadProc() {
    RunLoop(false);
}

void DLDMultiSchedulerThread::ThreadTerm() {
    Stop();
}
