#pragma once

#include <cstdint>

#include "base/Lock.h"
#include "downloader/DLDHttpResponse.h"
#include "downloader/DLDTaskBase.h"

class DLDTaskClient;

/// A task that parses its own response head, counts bytes and reports progress to a `DLDTaskClient`.
///
/// The queries take the task's own lock and may be asked on any thread.
class DLDTask : public DLDTaskBase {
public:
    DLDTask(const char* name, DLDScheduler* scheduler, DLDHttpClient* client, DLDTaskClient* taskClient);
    ~DLDTask() override;

    void OnComplete() override;
    void OnError(int code) override;
    bool IsOneShot() override;

    void SetOneShot(bool oneShot);
    bool IsCompleted();
    bool IsFailed();
    bool IsHeadReady();
    int GetHttpCode();
    bool IsLiveStream();
    int64_t GetContentSize();
    int64_t GetRangeStart();
    int64_t GetRangeEnd();

protected:
    void DoStart() override;
    void DoHeadData(const char* data, int length) override;
    void DoBodyData(const void* data, int length) override;
    void DoHeadAccepted(int length) override;
    void DoBodyAccepted(unsigned length) override;

private:
    bool HeadReadyLocked() const { return m_response.IsHeadComplete() || m_headDone; }

    DLDTaskClient* const m_taskClient;

    VT_Mutex m_lock;  // guards the fields below
    bool m_completed = false;
    bool m_failed = false;
    bool m_headStarted = false;
    bool m_headDone = false;
    bool m_bodyStarted = false;
    bool m_oneShot = false;
    int32_t m_headBytes = 0;
    uint64_t m_bodyBytes = 0;  // in the current run
    DLDHttpResponse m_response;
};
