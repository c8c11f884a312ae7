#pragma once

/// A cairo context drawing straight into a locked DirectFB surface.
///
/// The surface stays locked while this lives, so nothing else may blit or fill on it meanwhile; the end of
/// the pass unlocks and flips it.

#include <memory>

#include "display/VTSurface.h"

class DFBCairo : public Cairo {
public:
    /// Borrows `surface`, which must outlive this.
    explicit DFBCairo(VTSurface* surface);
    ~DFBCairo() override;
    DFBCairo(const DFBCairo&) = delete;
    DFBCairo& operator=(const DFBCairo&) = delete;

    void Translate(int x, int y) override;
    cairo_t* GetCairo() override { return m_context.get(); }

    /// The cairo format that can address a DirectFB format's pixels in place, or CAIRO_FORMAT_INVALID.
    static cairo_format_t FormatOf(DFBSurfacePixelFormat format);

private:
    struct Unlock {
        void operator()(IDirectFBSurface* surface) const { surface->Unlock(surface); }
    };
    struct DestroySurface {
        void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    };
    struct DestroyContext {
        void operator()(cairo_t* context) const { cairo_destroy(context); }
    };

    void Init();

    VTSurface* m_surface;
    // In the order they are made and the reverse of their end: the lock, the cairo surface over its
    // pixels, the context over that.
    std::unique_ptr<IDirectFBSurface, Unlock> m_locked;
    std::unique_ptr<cairo_surface_t, DestroySurface> m_cairoSurface;
    std::unique_ptr<cairo_t, DestroyContext> m_context;
};
