#include "display/VTRgn.h"

namespace {

cairo_rectangle_int_t ToCairo(const VTRect& rect) {
    return cairo_rectangle_int_t{rect.x, rect.y, rect.w, rect.h};
}

cairo_region_t* CreateRegion() {
    cairo_region_t* region = cairo_region_create();
    if (cairo_region_status(region) != CAIRO_STATUS_SUCCESS) {
        cairo_region_destroy(region);
        return nullptr;
    }
    return region;
}

}  // namespace

VTRgn::VTRgn() : m_region(CreateRegion()) {}

VTRgn::VTRgn(const VTRect& rect) : VTRgn() {
    Union(rect);
}

VTRgn::~VTRgn() {
    if (m_region != nullptr) {
        cairo_region_destroy(m_region);
    }
}

void VTRgn::Clear() {
    if (m_region != nullptr) {
        const cairo_rectangle_int_t none{0, 0, 0, 0};
        cairo_region_intersect_rectangle(m_region, &none);
    }
}

void VTRgn::Union(const VTRect& rect) {
    if (m_region != nullptr) {
        const cairo_rectangle_int_t r = ToCairo(rect);
        cairo_region_union_rectangle(m_region, &r);
    }
}

void VTRgn::Subtract(const VTRect& rect) {
    if (m_region != nullptr) {
        const cairo_rectangle_int_t r = ToCairo(rect);
        cairo_region_subtract_rectangle(m_region, &r);
    }
}

VTRect VTRgn::GetBounds() const {
    if (m_region == nullptr) {
        return VTRect();
    }
    cairo_rectangle_int_t extents{};
    cairo_region_get_extents(m_region, &extents);
    return VTRect(extents.x, extents.y, extents.width, extents.height);
}
