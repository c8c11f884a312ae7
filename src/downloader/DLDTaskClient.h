#pragma once

#include <cstdint>

/// Progress of a `DLDTask`, on the scheduler thread.
class DLDTaskClient {
public:
    virtual ~DLDTaskClient() = default;
    /// The first head data of a run arrived.
    virtual void OnTaskStarted() {}
    /// The head is complete; sent with the first body data.
    virtual void OnTaskHeadDone() {}
    virtual void OnTaskBodyStarted() {}
    virtual void OnTaskProgress(unsigned size) {}
    /// `received` counts the body bytes accepted in this run.
    virtual void OnTaskFinished(bool failed, int64_t received) {}
};
