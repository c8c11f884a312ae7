#include "display/VTWindow.h"

#include "base/Log.h"

VELTO_LOG_MODULE("window");

VTWindow::VTWindow(VTScreen* screen, const std::string& name, const VTRect& rect,
                   std::unique_ptr<VTSurface> surface, int stackClass, EventTarget* target)
    : VTView(screen, name, rect.x, rect.y, rect.w, rect.h, stackClass, target),
      m_surface(std::move(surface)) {
    VLOG_LOG("Window[%s]::%s(%p)\n", GetName().c_str(), "VTWindow", static_cast<void*>(this));
    if (m_surface) {
        InvalidateRect(VTRect(0, 0, GetRect().w, GetRect().h));
    }
}

VTWindow::~VTWindow() {
    VLOG_LOG("Window[%s]::%s(%p)\n", GetName().c_str(), "~VTWindow", static_cast<void*>(this));
}

void VTWindow::OnPaintContent(VTRegion& region) {
    const VTRect bounds = region.GetBounds();
    VTSurface* surface = Surface();
    if (surface == nullptr || bounds.IsEmpty()) {
        return;
    }
    VLOG_LOG("Window[%s]::%s(%d,%d,%d,%d)\n", GetName().c_str(), __func__, bounds.x, bounds.y,
             bounds.GetRight(), bounds.GetBottom());
    PaintContent(surface, bounds);
}

void VTWindow::OnPaintView(VTSurface* target, VTRegion& region) {
    if (Surface() == nullptr) {
        PaintOnTarget(target, region);
        return;
    }
    RectList rects;
    region.TakeRects(rects);
    const VTRect& origin = GetRect();
    for (const VTRect& r : rects) {
        const VTRect source(r.x - origin.x, r.y - origin.y, r.w, r.h);
        VLOG_LOG("Window[%s]::%s({%d,%d,%d,%d} -> {%d,%d})\n", GetName().c_str(), __func__, source.x,
                 source.y, source.GetRight(), source.GetBottom(), r.x, r.y);
        CopyToTarget(target, r.x, r.y, source);
    }
}

void VTWindow::CopyToTarget(VTSurface* target, int x, int y, const VTRect& source) {
    if (VTSurface* surface = Surface()) {
        surface->CopyTo(target, x, y, source);
    }
}
