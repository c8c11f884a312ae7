#pragma once

#include <atomic>

#include "media/ESSink.h"
#include "media/ESSync.h"
#include "media/MMDecoder.h"

/// The decoder as the sink of the "injector" pipeline. Nothing signals room in the decoder: the player
/// broadcasts this sink's sync on every tick.
class MMDecoderSink : public ESSink, public ESSync {
public:
    explicit MMDecoderSink(MMDecoder* decoder);

    bool Full() override { return m_decoder == nullptr || m_decoder->CheckBufferFull(BufferKind::Both); }
    bool Flush() override;
    bool Enough() override { return false; }
    bool Push(MMSample* sample) override;
    bool IsDecoderSink() override { return true; }
    ESSync* GetSync() override { return this; }
    /// The latest presentation time injected so far, in seconds; NaN before the first timed sample.
    double InjectedUpTo() const { return m_injectedUpTo.load(); }

private:
    MMDecoder* m_decoder;                // not owned, may be null
    std::atomic<double> m_injectedUpTo;  // written on the "injector" thread, read on the player's
};
