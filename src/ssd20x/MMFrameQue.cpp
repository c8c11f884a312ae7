#include "ssd20x/MMFrameQue.h"

#include <utility>

void MMFrameQue::Flush() {
    std::list<MMFramePtr> frames;
    {
        VT_AutoLock lock(m_lock);
        frames.swap(m_frames);
    }
    // Outside the lock, as they go: a dropped token gives its picture back to the decoder.
    frames.clear();
}

bool MMFrameQue::Push(MMFramePtr frame) {
    VT_AutoLock lock(m_lock);
    if (!frame->IsNormal()) {
        m_frames.push_back(std::move(frame));
        return true;
    }
    auto start = m_frames.begin();
    for (auto it = m_frames.begin(); it != m_frames.end(); ++it) {
        if ((*it)->IsStreamBreak()) {
            start = it;
        }
    }
    auto at = start;
    while (at != m_frames.end() && (*at)->GetPTS() <= frame->GetPTS()) {
        ++at;
    }
    m_frames.insert(at, std::move(frame));
    return true;
}

MMFramePtr MMFrameQue::Pop() {
    VT_AutoLock lock(m_lock);
    if (m_frames.empty()) {
        return nullptr;
    }
    MMFramePtr frame = std::move(m_frames.front());
    m_frames.pop_front();
    return frame;
}

bool MMFrameQue::IsLastEOS() {
    VT_AutoLock lock(m_lock);
    return !m_frames.empty() && m_frames.back()->IsEOS();
}

bool MMFrameQue::IsEmpty() {
    VT_AutoLock lock(m_lock);
    return m_frames.empty();
}

int32_t MMFrameQue::GetCount() {
    VT_AutoLock lock(m_lock);
    return int32_t(m_frames.size());
}
