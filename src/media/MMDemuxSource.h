#pragma once

#include "media/ESSource.h"
#include "media/ESSync.h"
#include "media/MMDemuxer.h"

/// A demuxer as the source of the "buffer" pipeline.
class MMDemuxSource : public ESSource, public ESSync {
public:
    explicit MMDemuxSource(MMDemuxer* demuxer) : m_demuxer(demuxer) {}

    bool Empty() override { return false; }
    /// A cancelled read gives a sample to drop, after a short nap so that a cancel that lasts doesn't spin.
    bool Read(MMSample** out) override;
    bool Seek(double target) override;
    bool Buffer() override { return false; }
    bool SetInterrupt(bool on) override;
    ESSync* GetSync() override { return this; }

private:
    MMDemuxer* m_demuxer;  // not owned
};
