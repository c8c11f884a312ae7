#pragma once

/// A `VTSurface` over a DirectFB surface; blits and fills are DirectFB's, and so the 2D engine's.

#include "display/DFBHandle.h"
#include "display/VTSurface.h"

class DFBSurface : public VTSurface {
public:
    /// Takes over the reference.
    explicit DFBSurface(IDirectFBSurface* surface);

    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    IDirectFBSurface* GetNativeSurface() override { return m_surface.get(); }
    std::unique_ptr<Cairo> CreateCairo() override;
    bool BlendTo(VTSurface* target, int x, int y, const VTRect& source) override;
    bool BlendAlphaTo(VTSurface* target, int x, int y, const VTRect& source, unsigned alpha) override;
    bool CopyTo(VTSurface* target, int x, int y, const VTRect& source) override;
    void FillRect(const VTRect& rect, uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;
    void BlendFillRect(const VTRect& rect, uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;
    bool LoadBitmap(int x, int y, const Bitmap* bitmap, const VTRect& source) override;
    void EndPaint() override;

    /// Exchanges bytes 0 and 2: red-lowest images to DirectFB's ARGB and back.
    static constexpr uint32_t SwapRedBlue(uint32_t pixel) {
        return (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
    }

private:
    // Both native surfaces, or null when either is missing.
    IDirectFBSurface* TargetOf(VTSurface* target) const;

    int m_width = 0;
    int m_height = 0;
    DFBHandle<IDirectFBSurface> m_surface;
};
