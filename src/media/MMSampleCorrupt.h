#pragma once

#include "base/ObjectTracer.h"
#include "media/MMSample.h"

/// A unit every stage drops and goes on: a packet of a stream not played, one without times, a cancelled
/// read; in a stream's own queue, the mark of a flush.
class MMSampleCorrupt : public MMSample {
public:
    MMSampleCorrupt() { ObjectTracer::Instance().TraceNew("MMSampleCorrupt"); }
    ~MMSampleCorrupt() override { ObjectTracer::Instance().TraceDelete("MMSampleCorrupt"); }
    bool IsCorrupt() const override { return true; }
};
