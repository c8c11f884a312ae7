#pragma once

/// Turns a pointer pushed against the top or bottom edge of its range into wheel steps for the page below
/// it: one step on the first push, two on each further one. A push against a side edge changes nothing.
///
/// Main loop thread, called by the input handler before it dispatches the event.

#include "display/MouseRangeObserver.h"

class VTEdgeScroller : public MouseRangeObserver {
public:
    void OnMouseOverflowX(int32_t direction, int32_t count, VTEvent& event) override;
    void OnMouseOverflowY(int32_t direction, int32_t count, VTEvent& event) override;
};
