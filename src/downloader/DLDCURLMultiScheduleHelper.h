#pragma once

#include "downloader/CurlHandles.h"
#include "downloader/DLDMultiSchedulerHelper.h"

/// Every transfer of a `DLDMultiScheduler` over one libcurl multi handle.
class DLDCURLMultiScheduleHelper : public DLDMultiSchedulerHelper {
public:
    explicit DLDCURLMultiScheduleHelper(const char* name);
    ~DLDCURLMultiScheduleHelper() override;

    DLDSessionPtr CreateSession(DLDTaskBase* task) override;
    void DestorySession(DLDSessionPtr session) override;
    void AppendSession(DLDSession* session) override;
    void PauseSession(DLDSession* session) override;
    void ResumeSession(DLDSession* session) override;
    void RemoveSession(DLDSession* session) override;
    /// Waits at most 100 ms for the network, or until `Wakeup`.
    bool RunOnce(bool* done, std::list<DLDSession*>& fin, std::list<DLDSession*>& err) override;
    void Wakeup() override;

private:
    CurlMultiPtr m_multi;
};
