#pragma once

#include "downloader/DLDScheduler.h"
#include "downloader/DLDSingleScheduleHelper.h"

/// Runs one transfer synchronously on the caller's thread; no lock of its own.
///
/// Make the task with this scheduler (which gives it a session), fill its request, then call `Start`.
class DLDSingleScheduler : public DLDScheduler {
public:
    DLDSingleScheduler(const char* name, DLDSingleScheduleHelper* helper);
    ~DLDSingleScheduler() override;

    /// Performs the whole transfer before it returns; false without a session.
    bool Start() override;
    bool Stop() override { return false; }
    bool Pause() override { return false; }
    bool Resume() override { return false; }
    bool AppendTask(DLDTaskBase* task) override;
    bool RemoveTask(DLDTaskBase* task) override;
    void UpdateTask(DLDTaskBase* task) override {}

private:
    DLDSingleScheduleHelper* const helper;
    DLDSessionPtr m_session;
};
