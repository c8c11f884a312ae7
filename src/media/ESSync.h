#pragma once

#include "base/Lock.h"

/// The lock and condition a pipeline thread holds while it tests a source or sink, and waits on.
class ESSync {
public:
    virtual ~ESSync() = default;
    VT_MutexCond& sync() { return m_sync; }
    void Broadcast() {
        VT_AutoLock lock(m_sync);
        m_sync.Broadcast();
    }

private:
    VT_MutexCond m_sync;
};
