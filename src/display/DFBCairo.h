#pragma once

/// A cairo context drawing straight into a locked DirectFB surface.
///
/// The surface stays locked while this lives, so nothing else may blit or fill on it meanwhile; the end of
/// the pass unlocks and flips it.

#include "display/VTSurface.h"

class DFBCairo : public Cairo {
public:
    /// Borrows `surface`, which must outlive this.
    explicit DFBCairo(VTSurface* surface);
    ~DFBCairo() override;
    DFBCairo(const DFBCairo&) = delete;
    DFBCairo& operator=(const DFBCairo&) = delete;

    void Translate(int x, int y) override;
    cairo_t* GetCairo() override { return m_context; }

    /// The cairo format that can address a DirectFB format's pixels in place, or CAIRO_FORMAT_INVALID.
    static cairo_format_t FormatOf(DFBSurfacePixelFormat format);

private:
    void Init();
    void Term();

    cairo_t* m_context = nullptr;
    cairo_surface_t* m_cairoSurface = nullptr;  // over the locked pixels; set exactly while locked
    VTSurface* m_surface;
};
