#include "ssd20x/MMSampleQue.h"

#include <utility>

#include "base/Log.h"

VELTO_LOG_MODULE("mmsque")

bool MMSampleQue::PushBack(MMSamplePtr sample) {
    VT_ASSERT(sample);
    VT_AutoLock lock(m_lock);
    m_free -= sample->GetSize();
    m_samples.push_back(std::move(sample));
    return true;
}

MMSamplePtr MMSampleQue::PeekFront() {
    VT_AutoLock lock(m_lock);
    if (m_samples.empty()) {
        return nullptr;
    }
    MMSamplePtr sample = std::move(m_samples.front());
    m_samples.pop_front();
    m_free += sample->GetSize();
    return sample;
}

void MMSampleQue::Flush() {
    VT_AutoLock lock(m_lock);
    m_samples.clear();
    m_free = m_capacity;
}

int32_t MMSampleQue::GetFree() {
    VT_AutoLock lock(m_lock);
    return m_free;
}
