#pragma once

#include <cairo.h>

#include "display/VTRect.h"

/// The same interface over a cairo region. Nothing in the system makes one; it is kept for comparison.
class VTRgn {
public:
    VTRgn();
    explicit VTRgn(const VTRect& rect);
    virtual ~VTRgn();
    VTRgn(const VTRgn&) = delete;
    VTRgn& operator=(const VTRgn&) = delete;

    virtual void Clear();
    virtual void Union(const VTRect& rect);
    virtual void Subtract(const VTRect& rect);
    virtual VTRect GetBounds() const;

private:
    cairo_region_t* m_region = nullptr;  // owned; null when cairo couldn't make it
};
