#pragma once

#include "media/ESSync.h"
#include "media/MMSample.h"

/// Something samples are pushed into. `Push` takes the sample whatever it answers.
class ESSink {
public:
    virtual ~ESSink() = default;
    virtual bool Full() = 0;
    virtual bool Flush() = 0;
    virtual bool Enough() = 0;
    virtual bool Push(MMSample* sample) = 0;
    virtual bool IsDecoderSink() { return false; }
    virtual ESSync* GetSync() = 0;
};
