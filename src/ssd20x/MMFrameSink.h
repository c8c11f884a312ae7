#pragma once

#include "ssd20x/MMFrame.h"

/// Where a stream's frames end. `Output` answering true has taken the frame and released it.
class MMFrameSink {
public:
    virtual ~MMFrameSink() = default;
    virtual bool Output(MMFrame* frame) = 0;
};
