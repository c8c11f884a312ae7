#pragma once

/// The pointer's cursor: a topmost window that composes a cursor image onto the screen and hides nothing
/// beneath it. Without an image it shows a red frame.

#include "display/VTCursorSurface.h"
#include "display/VTWindow.h"

class VTCursor : public VTWindow {
public:
    /// Borrows the image, which its factory keeps.
    VTCursor(VTScreen* screen, VTCursorSurface* surface, int hotX, int hotY);

    /// Resizes the view to the image, keeping its position.
    void SetCursorSurface(VTCursorSurface* surface, int hotX, int hotY);
    /// The top-left corner less the hot spot.
    void GetHotOrigin(int& x, int& y) const;

    bool IsOpaque() override { return false; }
    void OpaqueRegion(VTRegion& out) override { out.Clear(); }
    VTSurface* Surface() override { return m_cursorSurface; }

protected:
    void PaintContent(VTSurface* surface, const VTRect& rect) override {}
    void PaintOnTarget(VTSurface* target, VTRegion& region) override;

private:
    static constexpr int kFrame = 2;

    int m_hotX = 0;
    int m_hotY = 0;
    int m_width = 0;
    int m_height = 0;
    VTCursorSurface* m_cursorSurface = nullptr;
};
