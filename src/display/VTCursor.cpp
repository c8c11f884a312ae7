#include "display/VTCursor.h"

#include <algorithm>

#include "display/VTViewTree.h"

VTCursor::VTCursor(VTScreen* screen, VTCursorSurface* surface, int hotX, int hotY)
    : VTWindow(screen, "cursor", VTRect(), nullptr, static_cast<int>(StackClass::Topmost), nullptr) {
    SetCursorSurface(surface, hotX, hotY);
}

void VTCursor::SetCursorSurface(VTCursorSurface* surface, int hotX, int hotY) {
    if (surface == m_cursorSurface && surface != nullptr) {
        return;
    }
    m_cursorSurface = surface;
    m_width = surface != nullptr ? surface->GetWidth() : 0;
    m_height = surface != nullptr ? surface->GetHeight() : 0;
    Resize(VTRect(GetRect().x, GetRect().y, m_width, m_height));
    m_hotX = std::min(m_width, hotX);
    m_hotY = std::min(m_height, hotY);
}

void VTCursor::GetHotOrigin(int& x, int& y) const {
    x = GetRect().x - m_hotX;
    y = GetRect().y - m_hotY;
}

void VTCursor::PaintOnTarget(VTSurface* target, VTRegion& region) {
    if (target == nullptr) {
        return;
    }
    const VTRect& rect = GetRect();
    region.Subtract(VTRect(rect.x + kFrame, rect.y + kFrame, rect.w - 2 * kFrame, rect.h - 2 * kFrame));
    for (const VTRect& r : region.Rects()) {
        if (!r.IsEmpty()) {
            target->FillRect(r, 255, 0, 0, 255);
        }
    }
}
