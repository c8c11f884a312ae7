#include "display/VeltoCursor.h"

#include "base/Log.h"

VELTO_LOG_MODULE("cursor");

VeltoCursor::VeltoCursor(VTScreen* screen, VTCursorSurfaceFactory* factory)
    : VTCursor(screen, nullptr, 0, 0), m_factory(factory) {}

void VeltoCursor::ChangeCursor(int type) {
    if (m_factory == nullptr) {
        return;
    }
    VTCursorSurface* surface = m_factory->GetCursorSurface(type, static_cast<int>(CursorType::Arrow));
    if (surface == nullptr) {
        VLOG_ERR("Failed to get surface for cursor type: %d\n", type);
        return;
    }
    SetCursorSurface(surface, surface->GetHotSpotX(), surface->GetHotSpotY());
}
