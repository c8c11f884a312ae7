#pragma once

/// A window filled with one ARGB colour; a pointer release turns it into its complement.

#include "display/VTWindow.h"

class VTColorView : public VTWindow {
public:
    VTColorView(VTScreen* screen, const VTRect& rect, std::unique_ptr<VTSurface> surface, int stackClass,
                EventTarget* target);

    void SetColor(uint32_t argb);
    uint32_t GetColor() const { return m_color; }
    /// Every event is consumed.
    bool OnEvent(const VTEvent& event) override;

protected:
    void PaintContent(VTSurface* surface, const VTRect& rect) override;
    void PaintOnTarget(VTSurface* target, VTRegion& region) override;

private:
    uint32_t m_color = 0xFFFFFFFFu;  // alpha in the top byte, then red, green, blue
};
