#include "display/DFBSurface.h"

#include <algorithm>

#include "base/Log.h"
#include "display/DFBCairo.h"

VELTO_LOG_MODULE("dfb");

DFBSurface::DFBSurface(IDirectFBSurface* surface) : m_surface(surface) {
    if (!m_surface || m_surface->GetSize(m_surface.get(), &m_width, &m_height) != DFB_OK) {
        VLOG_ERR("Faile to get size from DFB surface %p\n", static_cast<void*>(surface));
        m_width = m_height = 0;
    }
}

std::unique_ptr<Cairo> DFBSurface::CreateCairo() {
    return std::make_unique<DFBCairo>(this);
}

IDirectFBSurface* DFBSurface::TargetOf(VTSurface* target) const {
    if (target == nullptr || !m_surface) {
        return nullptr;
    }
    return target->GetNativeSurface();
}

static DFBRectangle ToDFB(const VTRect& rect) {
    return DFBRectangle{rect.x, rect.y, rect.w, rect.h};
}

bool DFBSurface::BlendTo(VTSurface* target, int x, int y, const VTRect& source) {
    IDirectFBSurface* dest = TargetOf(target);
    if (dest == nullptr) {
        return false;
    }
    const DFBRectangle rect = ToDFB(source);
    dest->SetBlittingFlags(dest, DSBLIT_BLEND_ALPHACHANNEL);
    dest->Blit(dest, m_surface.get(), &rect, x, y);
    dest->SetBlittingFlags(dest, DSBLIT_NOFX);
    return true;
}

bool DFBSurface::BlendAlphaTo(VTSurface* target, int x, int y, const VTRect& source, unsigned alpha) {
    IDirectFBSurface* dest = TargetOf(target);
    if (dest == nullptr) {
        return false;
    }
    const DFBRectangle rect = ToDFB(source);
    dest->SetPorterDuff(dest, DSPD_SRC_OVER);
    dest->SetBlittingFlags(dest, DSBLIT_BLEND_COLORALPHA);
    dest->SetColor(dest, 0, 0, 0, static_cast<u8>(std::min(alpha, 255u)));
    dest->Blit(dest, m_surface.get(), &rect, x, y);
    dest->SetBlittingFlags(dest, DSBLIT_NOFX);
    dest->SetPorterDuff(dest, DSPD_NONE);
    return true;
}

bool DFBSurface::CopyTo(VTSurface* target, int x, int y, const VTRect& source) {
    IDirectFBSurface* dest = TargetOf(target);
    if (dest == nullptr) {
        return false;
    }
    const DFBRectangle rect = ToDFB(source);
    dest->SetBlittingFlags(dest, DSBLIT_NOFX);
    dest->Blit(dest, m_surface.get(), &rect, x, y);
    return true;
}

void DFBSurface::FillRect(const VTRect& rect, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (!m_surface) {
        return;
    }
    m_surface->SetDrawingFlags(m_surface.get(), DSDRAW_NOFX);
    m_surface->SetColor(m_surface.get(), r, g, b, a);
    m_surface->FillRectangle(m_surface.get(), rect.x, rect.y, rect.w, rect.h);
}

void DFBSurface::BlendFillRect(const VTRect& rect, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (!m_surface) {
        return;
    }
    m_surface->SetDrawingFlags(m_surface.get(), DSDRAW_BLEND);
    m_surface->SetColor(m_surface.get(), r, g, b, a);
    m_surface->FillRectangle(m_surface.get(), rect.x, rect.y, rect.w, rect.h);
    m_surface->SetDrawingFlags(m_surface.get(), DSDRAW_NOFX);
}

bool DFBSurface::LoadBitmap(int x, int y, const Bitmap* bitmap, const VTRect& source) {
    if (bitmap == nullptr || bitmap->pixels == nullptr || bitmap->bytesPerPixel != 4) {
        return false;
    }
    VTRect from = source;
    from.Normalize();
    from.IntersectWith(
        VTRect(0, 0, static_cast<int32_t>(bitmap->width), static_cast<int32_t>(bitmap->height)));
    if (from.IsEmpty()) {
        return false;
    }
    VTRect to(x, y, from.w, from.h);
    to.IntersectWith(VTRect(0, 0, m_width, m_height));
    if (to.IsEmpty()) {
        return false;
    }
    from.w = to.w;
    from.h = to.h;
    if (!m_surface) {
        return false;
    }
    void* data = nullptr;
    int pitch = 0;
    if (m_surface->Lock(m_surface.get(), static_cast<DFBSurfaceLockFlags>(DSLF_READ | DSLF_WRITE), &data,
                        &pitch) != DFB_OK ||
        data == nullptr) {
        VLOG_ERR("Failed to lock DFB surface%p\n", static_cast<void*>(m_surface.get()));
        return false;
    }
    const size_t bpp = bitmap->bytesPerPixel;
    const auto* pixels = reinterpret_cast<const uint8_t*>(bitmap->pixels);
    for (int32_t row = 0; row < from.h; ++row) {
        auto* dest =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data) + (to.y + row) * pitch + to.x * 4);
        const auto* src =
            reinterpret_cast<const uint32_t*>(pixels + (from.y + row) * bitmap->width * bpp + from.x * bpp);
        for (int32_t col = 0; col < from.w; ++col) {
            dest[col] = SwapRedBlue(src[col]);
        }
    }
    m_surface->Unlock(m_surface.get());
    return true;
}

void DFBSurface::EndPaint() {
    if (m_surface) {
        m_surface->Flip(m_surface.get(), nullptr, DSFLIP_ONSYNC);
    }
}
