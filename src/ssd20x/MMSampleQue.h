#pragma once

#include <cstdint>
#include <deque>

#include "base/Lock.h"
#include "media/MMSample.h"

/// The samples of one stream between the player's injector thread and the stream's decoder thread,
/// with their bytes counted. It bounds nothing itself: the owner reads `GetFree`.
class MMSampleQue {
public:
    explicit MMSampleQue(int32_t capacity) : m_capacity(capacity), m_free(capacity) {}
    ~MMSampleQue() { Flush(); }
    MMSampleQue(const MMSampleQue&) = delete;
    MMSampleQue& operator=(const MMSampleQue&) = delete;

    bool PushBack(MMSamplePtr sample);
    /// The oldest sample; null when empty.
    MMSamplePtr PeekFront();
    void Flush();
    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetFree();

private:
    const int32_t m_capacity;
    VT_Mutex m_lock;  // guards the fields below
    int32_t m_free;   // negative when overfilled
    std::deque<MMSamplePtr> m_samples;
};
