#pragma once

#include "media/ESSync.h"
#include "media/MMSample.h"

/// Something samples are read from.
class ESSource {
public:
    virtual ~ESSource() = default;
    virtual bool Empty() = 0;
    /// True when a sample was handed out; it is then the caller's.
    virtual bool Read(MMSample** out) = 0;
    virtual bool Seek(double target) = 0;
    virtual bool Buffer() = 0;
    virtual bool SetInterrupt(bool on) { return true; }
    virtual bool SourceBufferLow() { return false; }
    virtual bool SourceBufferEnough() { return false; }
    virtual ESSync* GetSync() = 0;
};
