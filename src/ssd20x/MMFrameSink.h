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
    /// After a frame whose picture was not there: whether that picture is still to come for it, as a
    /// hardware token's is once the decoder lets it out. A software frame without a picture never has one.
    virtual bool Owes() const { return false; }
    /// Puts the picture owed to the last frame on the panel if it has come; true once it is.
    virtual bool ShowOwed() { return false; }
    /// The picture owed to the last frame is not to be shown: it goes when it comes. Any thread.
    virtual void ForgoOwed() {}
};
