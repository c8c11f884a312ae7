#pragma once

#include "ssd20x/MMFrame.h"

/// Where a stream's frames end. `Output` answering true has taken the frame and released it.
class MMFrameSink {
public:
    virtual ~MMFrameSink() = default;
    virtual bool Output(MMFrame* frame) = 0;
    /// Whether the last frame taken put a picture on the panel: a hardware token may find its picture not
    /// yet decoded, and it comes with the next token. A sink of sound always answers true.
    virtual bool Showed() const { return true; }
};
