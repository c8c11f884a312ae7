#include "media/MMBuffer.h"

#include <utility>

#include "base/Log.h"

VELTO_LOG_MODULE("buffer")

MMBuffer::MMBuffer(uint32_t max, uint32_t high, uint32_t low) : m_max(max), m_high(high), m_low(low) {
    VLOG_DBG("this (%p)\n", static_cast<void*>(this));
}

MMBuffer::~MMBuffer() {
    Flush();
    VLOG_DBG("this (%p)\n", static_cast<void*>(this));
}

uint32_t MMBuffer::Count() {
    VT_AutoLock lock(m_lock);
    return uint32_t(m_samples.size());
}

uint64_t MMBuffer::Received() {
    VT_AutoLock lock(m_lock);
    return m_received;
}

bool MMBuffer::Full() {
    VT_AutoLock lock(m_lock);
    return m_samples.size() >= m_max;
}

bool MMBuffer::Enough() {
    VT_AutoLock lock(m_lock);
    const bool enough = m_eos || m_samples.size() >= m_high;
    VLOG_DBG("MMBuffer::Enough(%d,%zu)->%d\n", m_eos, m_samples.size(), enough);
    return enough;
}

bool MMBuffer::Empty() {
    VT_AutoLock lock(m_lock);
    return m_samples.empty();
}

bool MMBuffer::SourceBufferLow() {
    VT_AutoLock lock(m_lock);
    return !m_eos && m_samples.size() < m_low;
}

bool MMBuffer::SourceBufferEnough() {
    VT_AutoLock lock(m_lock);
    return m_eos || m_samples.size() >= m_high;
}

bool MMBuffer::Push(MMSample* taken) {
    VT_ASSERT(taken != nullptr);
    return AddSample(MMSamplePtr(taken));  // the buffer's, kept or not
}

bool MMBuffer::AddSample(MMSamplePtr sample) {
    VT_ASSERT(sample != nullptr);
    MMSample* taken = sample.get();
    VT_AutoLock lock(m_lock);
    if (m_eos) {
        VLOG_ERR("Ignore & delete sample after EOS\n");
        return true;
    }
    if (m_samples.size() >= m_max) {
        VLOG_ERR("Failed to append sample to buffer: %p\n", static_cast<void*>(taken));
        return false;
    }
    ++m_received;
    m_bytes += uint64_t(sample->GetSize());
    m_eos = sample->IsEOS();
    m_samples.push_back(std::move(sample));
    VLOG_DBG("Total cached sample[%zu] data size: %llu\n", m_samples.size(), (unsigned long long)m_bytes);
    return true;
}

bool MMBuffer::Read(MMSample** out) {
    MMSamplePtr sample = PopSample();
    if (!sample) {
        return false;
    }
    *out = sample.release();
    return true;
}

MMSamplePtr MMBuffer::PopSample() {
    VT_AutoLock lock(m_lock);
    if (m_samples.empty()) {
        return nullptr;
    }
    MMSamplePtr sample = std::move(m_samples.front());
    m_samples.pop_front();
    if (sample->IsEOS()) {
        VT_ASSERT(m_samples.empty());
        m_eos = false;
    }
    const auto size = uint64_t(sample->GetSize());
    m_bytes = m_bytes > size ? m_bytes - size : 0;
    return sample;
}

bool MMBuffer::Flush() {
    VT_AutoLock lock(m_lock);
    VLOG_DBG("Clear! still remain %zu samples in buffer\n", m_samples.size());
    m_samples.clear();
    m_eos = false;
    m_bytes = 0;
    return true;
}

void MMBuffer::DumpStatus() {
    VT_AutoLock lock(m_lock);
    VLOG_OUT("MMBuffer[%p]::Buffer(M:%u,H:%u,L:%u,C:%zu)\n", static_cast<void*>(this), m_max, m_high, m_low,
             m_samples.size());
}
