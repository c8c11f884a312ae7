#pragma once

#include "display/DFBMouseEventMapper.h"

/// The mouse mapper for a touch screen: a finger sliding while pressed scrolls, one step per 35 pixels
/// across or 25 pixels down or up, with steps of 0 between.
class DFBMouseTouchEventMapper : public DFBMouseEventMapper {
public:
    static constexpr int32_t kHorizontalStep = 35;
    static constexpr int32_t kVerticalStep = 25;

protected:
    void OnYMotion(VTEvent& out) override;
    void OnButton(bool pressed) override;

private:
    void Calculate_Slide_Direction(VTEvent& event);
    static int32_t SlideStep(int32_t& reference, int32_t current, int32_t threshold);

    int32_t m_startX = 0;  // the touch's reference point
    int32_t m_startY = 0;
    bool m_released = true;
};
