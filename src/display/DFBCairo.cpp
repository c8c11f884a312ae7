#include "display/DFBCairo.h"

#include "base/Log.h"

VELTO_LOG_MODULE("dfb");

DFBCairo::DFBCairo(VTSurface* surface) : m_surface(surface) {
    if (m_surface != nullptr) {
        Init();
    }
}

DFBCairo::~DFBCairo() {
    // Only a pass that could draw shows what it drew.
    IDirectFBSurface* drawn = m_context ? m_locked.get() : nullptr;
    m_context.reset();
    m_cairoSurface.reset();
    m_locked.reset();
    if (drawn != nullptr) {
        drawn->Flip(drawn, nullptr, DSFLIP_NONE);
    }
}

cairo_format_t DFBCairo::FormatOf(DFBSurfacePixelFormat format) {
    switch (format) {
        case DSPF_ARGB:
        case DSPF_RGB32:
            return CAIRO_FORMAT_ARGB32;
        case DSPF_RGB16:
            return CAIRO_FORMAT_RGB16_565;
        default:
            // DSPF_RGB24 included: its pixels have 3 bytes, cairo's RGB24 has 4 and would run past the rows.
            return CAIRO_FORMAT_INVALID;
    }
}

void DFBCairo::Init() {
    IDirectFBSurface* native = m_surface->GetNativeSurface();
    if (native == nullptr) {
        return;
    }
    DFBSurfacePixelFormat pixelFormat = DSPF_UNKNOWN;
    if (native->GetPixelFormat(native, &pixelFormat) != DFB_OK) {
        VLOG_ERR("Fail to get pixelformat from DFBSurface %p\n", static_cast<void*>(native));
        return;
    }
    const cairo_format_t format = FormatOf(pixelFormat);
    if (format == CAIRO_FORMAT_INVALID) {
        VLOG_ERR("Unsupported pixel format %d of DFBSurface %p\n", static_cast<int>(pixelFormat),
                 static_cast<void*>(native));
        return;
    }
    int width = 0;
    int height = 0;
    if (native->GetSize(native, &width, &height) != DFB_OK) {
        VLOG_ERR("Fail to get size from DFBSurface %p\n", static_cast<void*>(native));
        return;
    }
    if (width < 1 || height < 1) {
        VLOG_ERR("Invalid size of DFBSurface %p\n", static_cast<void*>(native));
        return;
    }
    void* data = nullptr;
    int pitch = 0;
    if (native->Lock(native, static_cast<DFBSurfaceLockFlags>(DSLF_READ | DSLF_WRITE), &data, &pitch) !=
        DFB_OK) {
        VLOG_ERR("Failed to lock DFBSurface %p\n", static_cast<void*>(native));
        return;
    }
    m_locked.reset(native);
    m_cairoSurface.reset(
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), format, width, height, pitch));
    if (cairo_surface_status(m_cairoSurface.get()) != CAIRO_STATUS_SUCCESS) {
        VLOG_ERR("Failed to create cairo surface from DFBSurface %p\n", static_cast<void*>(native));
        m_cairoSurface.reset();
        m_locked.reset();  // nothing draws: the surface is free again at once
        return;
    }
    m_context.reset(cairo_create(m_cairoSurface.get()));
    if (cairo_status(m_context.get()) != CAIRO_STATUS_SUCCESS) {
        VLOG_ERR("Failed to create cairo context from cairo surface %p\n",
                 static_cast<void*>(m_cairoSurface.get()));
        m_context.reset();
        m_cairoSurface.reset();
        m_locked.reset();
    }
}

void DFBCairo::Translate(int x, int y) {
    if (m_context) {
        cairo_translate(m_context.get(), x, y);
    }
}
