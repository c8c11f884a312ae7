#pragma once

#include "display/DFBEventMapper.h"

/// Key presses and releases to key-down and key-up events; a symbol without a key code is not mapped.
class DFBKeyEventMapper : public DFBEventMapper {
public:
    bool MapEvent(DFBEvent& event, VTEvent& out) override;
};
