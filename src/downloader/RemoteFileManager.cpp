#include "downloader/RemoteFileManager.h"

#include "base/Lock.h"
#include "base/Log.h"
#include "base/ObjectTracer.h"
#include "downloader/DLDMultiSchedulerThread.h"

VELTO_LOG_MODULE("rmtfile");

namespace {

constexpr char kSchedulerName[] = "CURL";

VT_Mutex& SchedulerLock() {
    static VT_Mutex lock;
    return lock;
}

std::weak_ptr<DLDMultiSchedulerThread>& Current() {
    static std::weak_ptr<DLDMultiSchedulerThread> current;
    return current;
}

}  // namespace

RemoteFileManager::RemoteFileManager() {
    VT_AutoLock lock(SchedulerLock());
    m_scheduler = Current().lock();
    if (m_scheduler) {
        return;
    }
    std::unique_ptr<DLDMultiSchedulerThread> created = DLDMultiSchedulerThread::Create(kSchedulerName);
    if (!created) {
        VLOG_ERR("OOM: Failed to create DLDMultiSchedulerThread instance\n");
        return;
    }
    m_scheduler = std::move(created);
    m_scheduler->Start();
    Current() = m_scheduler;
}

RemoteFileManager::~RemoteFileManager() {
    std::shared_ptr<DLDMultiSchedulerThread> last;
    {
        VT_AutoLock lock(SchedulerLock());
        last = std::move(m_scheduler);
    }
    // The last share, if it is ours, stops and joins the thread here, outside the lock.
}

DLDMultiSchedulerThread* RemoteFileManager::Downloader() {
    return Share().get();
}

std::shared_ptr<DLDMultiSchedulerThread> RemoteFileManager::Share() {
    VT_AutoLock lock(SchedulerLock());
    return Current().lock();
}

void EnsureDownloader() {
    // The sessions that the scheduler destroys at exit count themselves out, so the tracer must outlive it.
    ObjectTracer::Instance();
    static RemoteFileManager holder;
}
