#include "ssd20x/MMSampleQue.h"

#include "base/Log.h"

VELTO_LOG_MODULE("mmsque")

bool MMSampleQue::PushBack(MMSample* sample) {
    VT_ASSERT(sample);
    VT_AutoLock lock(m_lock);
    m_samples.push_back(sample);
    m_free -= sample->GetSize();
    return true;
}

MMSample* MMSampleQue::PeekFront() {
    VT_AutoLock lock(m_lock);
    if (m_samples.empty()) {
        return nullptr;
    }
    MMSample* sample = m_samples.front();
    m_samples.pop_front();
    m_free += sample->GetSize();
    return sample;
}

void MMSampleQue::Flush() {
    VT_AutoLock lock(m_lock);
    for (MMSample* sample : m_samples) {
        delete sample;
    }
    m_samples.clear();
    m_free = m_capacity;
}

int32_t MMSampleQue::GetFree() {
    VT_AutoLock lock(m_lock);
    return m_free;
}
