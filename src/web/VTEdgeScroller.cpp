#include "web/VTEdgeScroller.h"

#include <algorithm>

#include "base/Log.h"

VELTO_LOG_MODULE("webapp");

namespace {

constexpr int32_t kMaxScrollStep = 2;

}  // namespace

void VTEdgeScroller::ScrollWithin(DFBInputHandler* input, const VTRect& area) {
    input->SetMouseRange(MouseRange{area.x - 5, area.y, area.x + area.w - 10, area.y + area.h - 10}, this);
}

void VTEdgeScroller::OnMouseOverflowX(int32_t direction, int32_t count, VTEvent&) {
    VLOG_DBG("OnMouseOverflowX(%d,%d)\n", direction, count);
}

void VTEdgeScroller::OnMouseOverflowY(int32_t direction, int32_t count, VTEvent& event) {
    VLOG_DBG("OnMouseOverflowY(%d,%d)\n", direction, count);
    event.action = static_cast<int32_t>(VTAction::Wheel);
    event.vscroll = -(std::min(count, kMaxScrollStep) * direction);
}
