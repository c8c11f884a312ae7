#pragma once

#include "downloader/DLDMultiSchedulerHelper.h"

/// The transfer backend of `DLDSingleScheduler`: one whole transfer on the caller's thread.
class DLDSingleScheduleHelper : public NamedClass {
public:
    using NamedClass::NamedClass;

    virtual DLDSessionPtr CreateSession(DLDTaskBase* task) = 0;
    virtual void DestorySession(DLDSessionPtr session) = 0;
    /// Performs the transfer and reports its end to the task.
    virtual void RunSession(DLDSession* session) = 0;
};
