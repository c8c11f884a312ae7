#include <gtest/gtest.h>

#include <vector>

#include "display/DFBCairo.h"
#include "display/DFBSurface.h"

namespace {

TEST(DFBCairoTest, HandsCairoOnlyFormatsItCanAddressInPlace) {
    EXPECT_EQ(DFBCairo::FormatOf(DSPF_ARGB), CAIRO_FORMAT_ARGB32);
    EXPECT_EQ(DFBCairo::FormatOf(DSPF_RGB32), CAIRO_FORMAT_ARGB32);
    EXPECT_EQ(DFBCairo::FormatOf(DSPF_RGB16), CAIRO_FORMAT_RGB16_565);
    // Three bytes a pixel: cairo's RGB24 has four and would write past every row.
    EXPECT_EQ(DFBCairo::FormatOf(DSPF_RGB24), CAIRO_FORMAT_INVALID);
    EXPECT_EQ(DFBCairo::FormatOf(DSPF_A8), CAIRO_FORMAT_INVALID);
}

TEST(DFBCairoTest, WithoutANativeSurfaceThereIsNoContextAndNothingToUndo) {
    DFBSurface none(nullptr);
    EXPECT_EQ(none.GetWidth(), 0);
    DFBCairo cairo(&none);
    EXPECT_EQ(cairo.GetCairo(), nullptr);
    cairo.Translate(3, 4);
}

TEST(DFBSurfaceTest, SwapsRedAndBlueAndKeepsGreenAndAlpha) {
    EXPECT_EQ(DFBSurface::SwapRedBlue(0x11223344u), 0x11443322u);
    // A bitmap pixel of bytes red, green, blue, alpha (lowest first) is stored blue, green, red, alpha.
    EXPECT_EQ(DFBSurface::SwapRedBlue(0x40302010u), 0x40102030u);
}

// A native surface of plain memory, for what the class does with the pixels it locks.
struct MemorySurface {
    IDirectFBSurface iface{};
    int width;
    int height;
    std::vector<uint32_t> pixels;

    MemorySurface(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0u) {
        iface.priv = this;
        iface.Release = [](IDirectFBSurface*) { return DR_OK; };
        iface.GetSize = [](IDirectFBSurface* thiz, int* w, int* h) {
            *w = Of(thiz).width;
            *h = Of(thiz).height;
            return DFB_OK;
        };
        iface.Lock = [](IDirectFBSurface* thiz, DFBSurfaceLockFlags, void** data, int* pitch) {
            *data = Of(thiz).pixels.data();
            *pitch = Of(thiz).width * 4;
            return DFB_OK;
        };
        iface.Unlock = [](IDirectFBSurface*) { return DFB_OK; };
    }
    static MemorySurface& Of(IDirectFBSurface* thiz) { return *static_cast<MemorySurface*>(thiz->priv); }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

TEST(DFBSurfaceTest, WritesNothingForABitmapPlacedOffTheSurface) {
    const std::vector<uint32_t> image(12, 0xFFFFFFFFu);
    Bitmap bitmap;
    bitmap.width = 4;
    bitmap.height = 3;
    bitmap.pixels = image.data();
    const std::pair<int, int> places[] = {
        {4, 0}, {-4, 0}, {0, 3}, {INT32_MAX, 0}, {0, INT32_MAX - 1}, {INT32_MIN, 0}, {INT32_MAX, INT32_MAX}};
    MemorySurface memory(4, 3);
    DFBSurface surface(&memory.iface);
    for (const auto& [x, y] : places) {
        EXPECT_FALSE(surface.LoadBitmap(x, y, &bitmap, {0, 0, 4, 3})) << x << "," << y;
    }
    EXPECT_EQ(memory.pixels, std::vector<uint32_t>(12, 0u));
}

}  // namespace
