#pragma once

#include "downloader/DLDSingleScheduleHelper.h"

/// One transfer with libcurl's blocking easy interface, on the caller's thread.
class DLDCURLSingleScheduleHelper : public DLDSingleScheduleHelper {
public:
    using DLDSingleScheduleHelper::DLDSingleScheduleHelper;

    DLDSessionPtr CreateSession(DLDTaskBase* task) override;
    void DestorySession(DLDSessionPtr session) override;
    void RunSession(DLDSession* session) override;
};
