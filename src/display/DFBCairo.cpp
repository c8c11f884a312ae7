#include "display/DFBCairo.h"

#include "base/Log.h"

VELTO_LOG_MODULE("dfb");

DFBCairo::DFBCairo(VTSurface* surface) : m_surface(surface) {
    if (m_surface != nullptr) {
        Init();
    }
}

DFBCairo::~DFBCairo() {
    Term();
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
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), format, width, height, pitch);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        VLOG_ERR("Failed to create cairo surface from DFBSurface %p\n", static_cast<void*>(native));
        cairo_surface_destroy(surface);
        native->Unlock(native);
        return;
    }
    m_cairoSurface = surface;
    cairo_t* context = cairo_create(surface);
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS) {
        VLOG_ERR("Failed to create cairo context from cairo surface %p\n", static_cast<void*>(surface));
        cairo_destroy(context);
        cairo_surface_destroy(m_cairoSurface);
        m_cairoSurface = nullptr;
        native->Unlock(native);
        return;
    }
    m_context = context;
}

void DFBCairo::Term() {
    if (m_context != nullptr) {
        cairo_destroy(m_context);
        m_context = nullptr;
    }
    if (m_cairoSurface == nullptr) {
        return;
    }
    VT_ASSERT(m_surface);
    cairo_surface_destroy(m_cairoSurface);
    m_cairoSurface = nullptr;
    IDirectFBSurface* dfb_surface = m_surface->GetNativeSurface();
    VT_ASSERT(dfb_surface);
    dfb_surface->Unlock(dfb_surface);
    dfb_surface->Flip(dfb_surface, nullptr, DSFLIP_NONE);
}

void DFBCairo::Translate(int x, int y) {
    if (m_context != nullptr) {
        cairo_translate(m_context, x, y);
    }
}
