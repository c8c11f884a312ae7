#include "display/VTColorView.h"

#include "base/Log.h"

VELTO_LOG_MODULE("window");

namespace {

constexpr uint8_t Channel(uint32_t argb, int shift) {
    return static_cast<uint8_t>((argb >> shift) & 0xFFu);
}

void Fill(VTSurface* surface, const VTRect& rect, uint32_t argb) {
    surface->FillRect(rect, Channel(argb, 16), Channel(argb, 8), Channel(argb, 0), Channel(argb, 24));
}

}  // namespace

VTColorView::VTColorView(VTScreen* screen, const VTRect& rect, std::unique_ptr<VTSurface> surface,
                         int stackClass, EventTarget* target)
    : VTWindow(screen, "colorview", rect, std::move(surface), stackClass, target) {}

void VTColorView::SetColor(uint32_t argb) {
    if (argb == m_color) {
        return;
    }
    m_color = argb;
    InvalidateRect(VTRect(0, 0, GetRect().w, GetRect().h));
}

bool VTColorView::OnEvent(const VTEvent& event) {
    if (event.IsPointer() && event.action == static_cast<int32_t>(VTAction::Release)) {
        SetColor(~m_color);
    }
    return true;
}

void VTColorView::PaintContent(VTSurface* surface, const VTRect& rect) {
    VT_ASSERT(surface != nullptr);
    VT_ASSERT(!rect.IsEmpty());
    VLOG_LOG("ColorView[%s]::%s(%d,%d,%d,%d)\n", GetName().c_str(), __func__, rect.x, rect.y, rect.GetRight(),
             rect.GetBottom());
    Fill(surface, rect, m_color);
}

void VTColorView::PaintOnTarget(VTSurface* target, VTRegion& region) {
    VT_ASSERT(target != nullptr);
    for (const VTRect& rect : region.Rects()) {
        if (!rect.IsEmpty()) {
            Fill(target, rect, m_color);
        }
    }
}
