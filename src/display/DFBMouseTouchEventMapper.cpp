#include "display/DFBMouseTouchEventMapper.h"

#include <cstdlib>

#include "base/Log.h"

VELTO_LOG_MODULE("dfb");

void DFBMouseTouchEventMapper::OnButton(bool pressed) {
    m_released = !pressed;
    if (!pressed) {
        m_startX = 0;
        m_startY = 0;
    }
}

void DFBMouseTouchEventMapper::OnYMotion(VTEvent& out) {
    if (m_released) {
        m_startX = out.x;
        m_startY = out.y;
    } else {
        Calculate_Slide_Direction(out);
    }
}

int32_t DFBMouseTouchEventMapper::SlideStep(int32_t& reference, int32_t current, int32_t threshold) {
    if (std::abs(int64_t{current} - reference) < threshold) {
        return 0;
    }
    reference = current;
    return 1;
}

void DFBMouseTouchEventMapper::Calculate_Slide_Direction(VTEvent& event) {
    // In 64 bits: a slide across most of the range would turn round in 32.
    const int64_t dx = int64_t{event.x} - m_startX;
    const int64_t dy = int64_t{event.y} - m_startY;
    event.type = static_cast<int32_t>(VTEventType::Pointer);
    event.action = static_cast<int32_t>(VTAction::Wheel);
    if (std::abs(dx) > std::abs(dy)) {
        event.vscroll = 0;
        if (dx > 0) {
            VLOG_INF("Right slide\n");
            event.hscroll = SlideStep(m_startX, event.x, kHorizontalStep);
        } else {
            VLOG_INF("Left slide\n");
            event.hscroll = -SlideStep(m_startX, event.x, kHorizontalStep);
        }
    } else {
        event.hscroll = 0;
        if (dy < 0) {
            VLOG_INF("Down slide\n");
            event.vscroll = -SlideStep(m_startY, event.y, kVerticalStep);
        } else {
            VLOG_INF("Up slide\n");
            event.vscroll = SlideStep(m_startY, event.y, kVerticalStep);
        }
    }
}
