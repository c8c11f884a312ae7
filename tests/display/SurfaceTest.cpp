#include <gtest/gtest.h>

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

}  // namespace
