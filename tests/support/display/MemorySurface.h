#pragma once

/// A surface in plain memory for tests of the compositor: it draws like a DirectFB surface (copies replace,
/// fills replace, blends are source-over on premultiplied ARGB) and records the area each operation touched.

#include <cstdint>
#include <vector>

#include "display/VTRegion.h"
#include "display/VTSurface.h"

namespace test {

class MemorySurface;

// A cairo context over a memory surface's pixels for as long as it lives.
class MemoryCairo : public Cairo {
public:
    MemoryCairo(uint32_t* pixels, int width, int height) {
        m_surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                        CAIRO_FORMAT_ARGB32, width, height, width * 4);
        m_context = cairo_create(m_surface);
    }
    explicit MemoryCairo(MemorySurface& surface);
    ~MemoryCairo() override {
        cairo_destroy(m_context);
        cairo_surface_destroy(m_surface);
    }
    void Translate(int x, int y) override { cairo_translate(m_context, x, y); }
    cairo_t* GetCairo() override { return m_context; }

private:
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_context = nullptr;
};

class MemorySurface : public VTSurface {
public:
    MemorySurface(int width, int height, uint32_t fill = 0) : m_width(width), m_height(height) {
        m_pixels.assign(static_cast<size_t>(width) * height, fill);
    }

    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    IDirectFBSurface* GetNativeSurface() override { return nullptr; }

    bool CopyTo(VTSurface* target, int x, int y, const VTRect& source) override {
        return Blit(target, x, y, source, false);
    }
    bool BlendTo(VTSurface* target, int x, int y, const VTRect& source) override {
        return Blit(target, x, y, source, true);
    }
    void FillRect(const VTRect& rect, uint8_t r, uint8_t g, uint8_t b, uint8_t a) override {
        const uint32_t argb = (uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
        VTRect clipped = rect;
        clipped.IntersectWith(VTRect(0, 0, m_width, m_height));
        for (int yy = clipped.y; yy < clipped.GetBottom(); ++yy) {
            for (int xx = clipped.x; xx < clipped.GetRight(); ++xx) {
                At(xx, yy) = argb;
            }
        }
        m_touched.Union(clipped);
        ++fills;
    }
    void EndPaint() override { ++flips; }
    /// Cairo draws straight into the pixels, as it does into a locked DirectFB surface.
    std::unique_ptr<Cairo> CreateCairo() override { return std::make_unique<MemoryCairo>(*this); }

    uint32_t& At(int x, int y) { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    /// What the operations since the last call drew on this surface, as their union.
    VTRegion TakeTouched() {
        VTRegion touched;
        touched.Swap(m_touched);
        return touched;
    }

    int fills = 0;
    int blits = 0;  // onto this surface
    int flips = 0;

private:
    static uint32_t Over(uint32_t src, uint32_t dst) {
        const uint32_t inverse = 255 - (src >> 24);
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t s = (src >> shift) & 0xFF;
            const uint32_t d = (dst >> shift) & 0xFF;
            out |= std::min<uint32_t>(255, s + (d * inverse + 127) / 255) << shift;
        }
        return out;
    }

    bool Blit(VTSurface* target, int x, int y, const VTRect& source, bool blend) {
        auto* dest = dynamic_cast<MemorySurface*>(target);
        if (dest == nullptr) {
            return false;
        }
        for (int row = 0; row < source.h; ++row) {
            for (int col = 0; col < source.w; ++col) {
                const int sx = source.x + col, sy = source.y + row, dx = x + col, dy = y + row;
                if (sx < 0 || sy < 0 || sx >= m_width || sy >= m_height || dx < 0 || dy < 0 ||
                    dx >= dest->m_width || dy >= dest->m_height) {
                    continue;
                }
                dest->At(dx, dy) = blend ? Over(At(sx, sy), dest->At(dx, dy)) : At(sx, sy);
            }
        }
        VTRect drawn(x, y, source.w, source.h);
        drawn.IntersectWith(VTRect(0, 0, dest->m_width, dest->m_height));
        dest->m_touched.Union(drawn);
        ++dest->blits;
        return true;
    }

    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
    VTRegion m_touched;
};

inline MemoryCairo::MemoryCairo(MemorySurface& surface)
    : MemoryCairo(&surface.At(0, 0), surface.GetWidth(), surface.GetHeight()) {}

}  // namespace test
