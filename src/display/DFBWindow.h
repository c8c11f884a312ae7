#pragma once

/// A DirectFB window on a display layer: hidden when made, shown at its stored opacity.
///
/// Every operation but construction needs the window to exist.

#include <cstdint>
#include <memory>

#include "display/DFBHandle.h"
#include "display/VTRect.h"

class DFBWindow {
public:
    DFBWindow(IDirectFBDisplayLayer* layer, int x, int y, int width, int height);
    virtual ~DFBWindow() = default;
    DFBWindow(const DFBWindow&) = delete;
    DFBWindow& operator=(const DFBWindow&) = delete;

    /// The window's surface, borrowed; null when there is none.
    IDirectFBSurface* GetSurface() const { return m_surface; }
    /// Hands the surface's reference to the caller, who wraps it; the window keeps only the borrowed pointer.
    DFBHandle<IDirectFBSurface> TakeSurface() { return std::move(m_ownedSurface); }
    bool IsShown() const { return m_shown; }
    const VTRect& GetBounds() const { return m_bounds; }

    void Show();
    void Hide();
    /// Applied at once while shown; otherwise kept for the next `Show`.
    bool SetAlpha(uint8_t alpha);
    /// False, without a call, when the bounds are already these.
    bool Resize(int x, int y, int width, int height);
    bool MoveTo(int x, int y);
    /// Directly above `other`, or to the top of the layer.
    bool StackTop(DFBWindow* other);
    bool StackBottom(DFBWindow* other);
    bool ViewInternal(int x, int y, int width, int height);
    bool Focus();
    bool Flip();

private:
    IDirectFBSurface* RefreshSurface();
    bool AlphaInternal(uint8_t alpha);

    bool m_shown = false;
    uint8_t m_opacity = 255;  // used while shown
    VTRect m_bounds;
    DFBHandle<IDirectFBWindow> m_window;
    DFBHandle<IDirectFBSurface> m_ownedSurface;  // until `TakeSurface`
    IDirectFBSurface* m_surface = nullptr;
};

/// A window that has a surface, or null.
std::unique_ptr<DFBWindow> CreateDFBWindow(IDirectFBDisplayLayer* layer, int x, int y, int width, int height);
