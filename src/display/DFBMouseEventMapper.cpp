#include "display/DFBMouseEventMapper.h"

#include <algorithm>
#include <limits>

namespace {

// Relative motions add up in 64 bits and stop at the ends of the range: a device that sends huge ones
// must not wrap the pointer round to the other side.
int32_t Saturated(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t Moved(const DFBInputEvent& input, int32_t position) {
    if ((input.flags & DIEF_AXISREL) != 0) {
        return Saturated(int64_t{position} + input.axisrel);
    }
    if ((input.flags & DIEF_AXISABS) != 0) {
        return input.axisabs;
    }
    return position;
}

VTButton ButtonOf(DFBInputDeviceButtonIdentifier button) {
    switch (button) {
        case DIBI_LEFT:
            return VTButton::Left;
        case DIBI_RIGHT:
            return VTButton::Right;
        case DIBI_MIDDLE:
            return VTButton::Middle;
        default:
            return VTButton::None;
    }
}

}  // namespace

void DFBMouseEventMapper::Pointer(VTEvent& out, VTAction action) const {
    out.type = static_cast<int32_t>(VTEventType::Pointer);
    out.x = m_x;
    out.y = m_y;
    out.action = static_cast<int32_t>(action);
}

bool DFBMouseEventMapper::MapEvent(DFBEvent& event, VTEvent& out) {
    const DFBInputEvent& input = event.input;
    switch (input.type) {
        case DIET_AXISMOTION:
            if (input.axis == DIAI_X) {
                m_x = Moved(input, m_x);
                Pointer(out, VTAction::Move);
            } else if (input.axis == DIAI_Y) {
                m_y = Moved(input, m_y);
                Pointer(out, VTAction::Move);
                OnYMotion(out);
            } else if (input.axis == DIAI_Z) {
                Pointer(out, VTAction::Wheel);
                out.vscroll = Saturated(-int64_t{input.axisrel});
            } else {
                return false;
            }
            return true;
        case DIET_BUTTONPRESS:
        case DIET_BUTTONRELEASE: {
            const bool pressed = input.type == DIET_BUTTONPRESS;
            OnButton(pressed);
            Pointer(out, pressed ? VTAction::Press : VTAction::Release);
            out.button = static_cast<int32_t>(ButtonOf(input.button));
            return true;
        }
        default:
            return false;
    }
}
