#include "display/DFBCursor.h"

#include <cstring>

#include "base/Log.h"
#include "display/DFBResources.h"

VELTO_LOG_MODULE("dfb");

DFBCursor::DFBCursor(IDirectFB* dfb, const CursorInfo& info) : m_hotX(info.hotX), m_hotY(info.hotY) {
    if (dfb != nullptr) {
        m_surface = CreateSurface(dfb, info);
    }
    if (m_hotX >= m_width) {
        m_hotX = m_width - 1;
    }
    if (m_hotY >= m_height) {
        m_hotY = m_height - 1;
    }
    m_hotX = std::max(m_hotX, 0);
    m_hotY = std::max(m_hotY, 0);
}

DFBHandle<IDirectFBSurface> DFBCursor::CreateSurface(IDirectFB* dfb, const CursorInfo& info) {
    if (info.width <= 0 || info.height <= 0 || info.bytesPerPixel != 4 || info.pixels == nullptr) {
        return {};
    }
    DFBHandle<IDirectFBSurface> surface = dfb::CreateMemorySurface(dfb, info.width, info.height, DSPF_ARGB);
    if (!surface) {
        return {};
    }
    void* data = nullptr;
    int pitch = 0;
    if (surface->Lock(surface.get(), static_cast<DFBSurfaceLockFlags>(DSLF_READ | DSLF_WRITE), &data,
                      &pitch) != DFB_OK ||
        data == nullptr) {
        VLOG_ERR("Failed to lock cursor surface%p\n", static_cast<void*>(surface.get()));
        return surface;
    }
    const size_t rowBytes = static_cast<size_t>(info.width) * 4;
    for (int32_t row = 0; row < info.height; ++row) {
        memcpy(static_cast<uint8_t*>(data) + static_cast<size_t>(row) * pitch, info.pixels + row * info.width,
               rowBytes);
    }
    surface->Unlock(surface.get());
    m_width = info.width;
    m_height = info.height;
    return surface;
}

bool DFBCursor::CopyTo(VTSurface* target, int x, int y, const VTRect& source) {
    IDirectFBSurface* dest = target != nullptr ? target->GetNativeSurface() : nullptr;
    if (dest == nullptr || !m_surface) {
        return false;
    }
    const DFBRectangle rect{source.x, source.y, source.w, source.h};
    dest->SetBlittingFlags(dest, DSBLIT_BLEND_ALPHACHANNEL);
    dest->Blit(dest, m_surface.get(), &rect, x, y);
    dest->SetBlittingFlags(dest, DSBLIT_NOFX);
    return true;
}
