#pragma once

/// Turns a DirectFB input event into the system's `VTEvent`.

#include <directfb.h>

#include "display/VTEvent.h"

class DFBEventMapper {
public:
    virtual ~DFBEventMapper() = default;
    /// True: `out` holds the mapped event, or stays all zero when the event is swallowed. False: not mapped
    /// here; the mapper may have rewritten `event` for the next one.
    virtual bool MapEvent(DFBEvent& event, VTEvent& out) = 0;
};
