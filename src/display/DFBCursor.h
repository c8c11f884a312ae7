#pragma once

/// A cursor image in a DirectFB surface of its own, composed with its alpha channel.

#include "display/CursorInfo.h"
#include "display/DFBHandle.h"
#include "display/VTCursorSurface.h"

class DFBCursor : public VTCursorSurface {
public:
    /// Copies the image; an image it can't take leaves a cursor of size 0. The hot spot is clamped into it.
    DFBCursor(IDirectFB* dfb, const CursorInfo& info);

    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    /// Null: the image is only blended onto others.
    IDirectFBSurface* GetNativeSurface() override { return nullptr; }
    bool CopyTo(VTSurface* target, int x, int y, const VTRect& source) override;
    int GetHotSpotX() override { return m_hotX; }
    int GetHotSpotY() override { return m_hotY; }

private:
    DFBHandle<IDirectFBSurface> CreateSurface(IDirectFB* dfb, const CursorInfo& info);

    int32_t m_hotX;
    int32_t m_hotY;
    int32_t m_width = 0;
    int32_t m_height = 0;
    DFBHandle<IDirectFBSurface> m_surface;
};
