#pragma once

/// Turns a pointer pushed against the top or bottom edge of its range into wheel steps for the page below
/// it: one step on the first push, two on each further one. A push against a side edge changes nothing.
///
/// Main loop thread, called by the input handler before it dispatches the event.

#include "display/DFBInputHandler.h"
#include "display/MouseRangeObserver.h"
#include "display/VTRect.h"

class VTEdgeScroller : public MouseRangeObserver {
public:
    void OnMouseOverflowX(int32_t direction, int32_t count, VTEvent& event) override;
    void OnMouseOverflowY(int32_t direction, int32_t count, VTEvent& event) override;

protected:
    /// Keeps the pointer within `area`, with this object told of the pushes. The range reaches 5 pixels
    /// past the left edge and stops 10 short of the right and bottom ones.
    void ScrollWithin(DFBInputHandler* input, const VTRect& area);
};
