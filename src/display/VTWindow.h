#pragma once

/// A view with an optional surface of its own: content is drawn into it and composed onto the screen
/// rectangle by rectangle. Without a surface, a window draws straight onto the screen's.

#include <memory>

#include "display/VTView.h"

class VTWindow : public VTView {
public:
    VTWindow(VTScreen* screen, const std::string& name, const VTRect& rect,
             std::unique_ptr<VTSurface> surface, int stackClass, EventTarget* target);
    ~VTWindow() override;

    /// The surface composed onto the screen; subclasses may answer another one.
    virtual VTSurface* Surface() { return m_surface.get(); }

protected:
    /// Repaints the bounds of the changed content into the surface.
    void OnPaintContent(VTRegion& region) override;
    void OnPaintView(VTSurface* target, VTRegion& region) override;
    /// Draws `rect` (surface coordinates) of the content.
    virtual void PaintContent(VTSurface* surface, const VTRect& rect) {}
    /// Draws `region` (screen coordinates) straight onto the target, for a window without a surface.
    virtual void PaintOnTarget(VTSurface* target, VTRegion& region) {}
    virtual void CopyToTarget(VTSurface* target, int x, int y, const VTRect& source);

private:
    std::unique_ptr<VTSurface> m_surface;
};
