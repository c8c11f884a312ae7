#pragma once

/// One DirectFB cursor image per cursor type.

#include <map>
#include <memory>

#include "display/DFBCursor.h"

class DFBCursorFactory : public VTCursorSurfaceFactory {
public:
    /// Replaces the image of `type`; false only without DirectFB.
    bool RegisterCursor(int type, IDirectFB* dfb, const CursorInfo& info);
    VTCursorSurface* GetCursorSurface(int type, int fallback) override;

private:
    std::map<int, std::unique_ptr<DFBCursor>> m_cursors;
};
