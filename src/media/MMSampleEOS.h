#pragma once

#include "base/ObjectTracer.h"
#include "media/MMSample.h"

/// The end of the stream: nothing follows it.
class MMSampleEOS : public MMSample {
public:
    MMSampleEOS() { ObjectTracer::Instance().TraceNew("MMSampleEOS"); }
    ~MMSampleEOS() override { ObjectTracer::Instance().TraceDelete("MMSampleEOS"); }
    bool IsEOS() const override { return true; }
};
