#pragma once

/// A translucent web view laid over an application while its page loads; it needs a surface of its own.

#include "web/VTWebView.h"

class VTLoadingStatus : public VTWebView {
public:
    VTLoadingStatus(VTScreen* screen, const VTRect& rect, std::unique_ptr<VTSurface> surface,
                    uint32_t background, int stackClass);

    /// Hides nothing: the views below are painted too.
    bool IsOpaque() override { return false; }
    void OpaqueRegion(VTRegion& out) override { out.Clear(); }
    void OnLoadingStarted() override;

protected:
    void PaintOnTarget(VTSurface* target, VTRegion& region) override;
    void CopyToTarget(VTSurface* target, int x, int y, const VTRect& source) override;
};
