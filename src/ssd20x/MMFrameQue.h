#pragma once

#include <cstdint>
#include <list>

#include "base/Lock.h"
#include "ssd20x/MMFrame.h"

/// The frames of one stream between its decoder thread and its display thread, in time-stamp order after
/// the last stream break. The capacity only guides the decoder (it can be passed by two frames).
class MMFrameQue {
public:
    explicit MMFrameQue(int32_t capacity) : m_capacity(capacity == 0 ? 5 : capacity) {}
    ~MMFrameQue() { Flush(); }
    MMFrameQue(const MMFrameQue&) = delete;
    MMFrameQue& operator=(const MMFrameQue&) = delete;

    void Flush();
    bool Push(MMFramePtr frame);
    /// The next frame to display; null when empty.
    MMFramePtr Pop();
    bool IsLastEOS();
    bool IsEmpty();
    int32_t GetCount();
    int32_t GetCapacity() const { return m_capacity; }

private:
    const int32_t m_capacity;
    VT_Mutex m_lock;                 // guards m_frames
    std::list<MMFramePtr> m_frames;  // front displayed next
};
