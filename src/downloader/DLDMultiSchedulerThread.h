#pragma once

#include <memory>

#include "base/VeltoThread.h"
#include "downloader/DLDMultiScheduler.h"

/// A `DLDMultiScheduler` whose loop runs on a thread of its own; the system's one is named "CURL" and
/// carries every transfer of the process.
class DLDMultiSchedulerThread : public DLDMultiScheduler, public VeltoThreadClient {
public:
    /// Null for a backend name other than "CURL".
    static std::unique_ptr<DLDMultiSchedulerThread> Create(const char* name);

    DLDMultiSchedulerThread(const char* name, std::unique_ptr<DLDMultiSchedulerHelper> helper);
    /// Stops and joins the loop, then destroys what sessions are left while the backend still exists.
    ~DLDMultiSchedulerThread() override;

    void StartRunLoop() override;
    void ThreadProc() override;
    void ThreadTerm() override;

private:
    std::unique_ptr<DLDMultiSchedulerHelper> m_helper;
    VeltoThreadPtr m_thread;
};
