#pragma once

/// The bounded queue of samples between the player's two pipelines: the "buffer" pipeline pushes into it,
/// the "injector" reads from it, both waiting on its one sync. Its marks count samples.
///
/// Lock order: the sync's mutex before the buffer's own lock.

#include <cstdint>
#include <deque>

#include "base/Lock.h"
#include "media/ESSink.h"
#include "media/ESSource.h"
#include "media/ESSync.h"

class MMBuffer : public ESSource, public ESSink, public ESSync {
public:
    MMBuffer(uint32_t max, uint32_t high, uint32_t low);
    ~MMBuffer() override;

    bool Full() override;
    bool Enough() override;
    bool Empty() override;
    bool SourceBufferLow() override;
    bool SourceBufferEnough() override;
    bool Push(MMSample* sample) override;
    bool Read(MMSample** out) override;
    bool Seek(double target) override { return false; }
    bool Buffer() override { return true; }
    /// Deletes every sample held; wakes no waiter.
    bool Flush() override;
    /// The source's and the sink's alike.
    ESSync* GetSync() override { return this; }
    void DumpStatus();
    uint32_t Count();
    /// Samples taken since the buffer was made, flushes included: it moves while bytes arrive.
    uint64_t Received();

private:
    /// Keeps the sample unless the end of stream is in (then it goes, answered true) or the buffer is full.
    bool AddSample(MMSamplePtr sample);
    /// The oldest sample, or null.
    MMSamplePtr PopSample();

    const uint32_t m_max;
    const uint32_t m_high;
    const uint32_t m_low;
    VT_Mutex m_lock;     // guards the fields below
    bool m_eos = false;  // the end marker is the newest sample held
    uint64_t m_bytes = 0;
    uint64_t m_received = 0;
    std::deque<MMSamplePtr> m_samples;  // oldest first
};
