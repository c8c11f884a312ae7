#pragma once

/// The one drawing interface of the application process: the screen, window surfaces and cursor images.
///
/// Blits copy a `source` rectangle of this surface to (x, y) of `target`. Main loop thread only.

#include <cairo.h>
#include <directfb.h>

#include <cstdint>
#include <memory>

#include "display/VTRect.h"

/// 32-bit pixels, rows packed, red in the lowest byte. Not owned.
struct Bitmap {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerPixel = 4;
    const uint32_t* pixels = nullptr;
};

/// A cairo context over a surface's pixels, alive for one painting pass.
class Cairo {
public:
    virtual ~Cairo() = default;
    virtual void Translate(int x, int y) = 0;
    /// Null when the set-up failed: the caller skips its painting.
    virtual cairo_t* GetCairo() = 0;
};

class VTSurface {
public:
    virtual ~VTSurface() = default;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual IDirectFBSurface* GetNativeSurface() = 0;
    virtual std::unique_ptr<Cairo> CreateCairo() { return nullptr; }
    /// Blends with the source's alpha channel.
    virtual bool BlendTo(VTSurface* target, int x, int y, const VTRect& source) { return false; }
    /// Blends the whole rectangle with one constant `alpha` (above 255 counts as 255).
    virtual bool BlendAlphaTo(VTSurface* target, int x, int y, const VTRect& source, unsigned alpha) {
        return false;
    }
    virtual bool CopyTo(VTSurface* target, int x, int y, const VTRect& source) { return false; }
    /// Replaces the pixels, alpha included.
    virtual void FillRect(const VTRect& rect, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {}
    virtual void BlendFillRect(const VTRect& rect, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {}
    /// Copies `source` of the bitmap to (x, y), clipped to both; false when nothing was copied.
    virtual bool LoadBitmap(int x, int y, const Bitmap* bitmap, const VTRect& source) { return false; }
    virtual void BeginPaint() {}
    /// Shows what was painted, at the next vertical retrace.
    virtual void EndPaint() {}
};
