#pragma once

#include <cstdint>

/// Hears a stream's display clock: each position it reaches and each restart.
class MMStreamSync {
public:
    virtual ~MMStreamSync() = default;
    virtual void OnSyncPTS(int32_t stream, int64_t time) {}
    virtual void OnRebaseSTC(int32_t stream, int64_t time, bool decoderBreak, bool streamBreak) {}
};
