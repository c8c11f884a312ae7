#include "display/VTRegion.h"

VTRect VTRegion::GetBounds() const {
    VTRect bounds;
    int64_t area = 0;
    int64_t boundsArea = 0;
    m_rects.GetBoundsAndArea(bounds, area, boundsArea);
    return bounds;
}

bool VTRegion::IsRectangular(int64_t& area, int64_t& boundsArea) const {
    VTRect bounds;
    return m_rects.GetBoundsAndArea(bounds, area, boundsArea);
}

void VTRegion::Union(const VTRect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    Subtract(rect);
    m_rects.Append(rect);
}

void VTRegion::Subtract(const VTRect& rect) {
    if (rect.IsEmpty() || m_rects.IsEmpty()) {
        return;
    }
    RectList rest;
    m_rects.Subtract(rect, rest, false);
    m_rects.Swap(rest);
}

void VTRegion::Intersect(const VTRect& rect) {
    if (rect.IsEmpty()) {
        m_rects.Clear();
        return;
    }
    RectList overlap;
    m_rects.Intersect(rect, overlap, false);
    m_rects.Swap(overlap);
}

void VTRegion::UnionInto(const VTRect& rect, RectList& out, bool clear) const {
    if (clear) {
        out.Clear();
    }
    if (!m_rects.IsEmpty()) {
        m_rects.Subtract(rect, out, false);
    }
    out.Append(rect);
}

void VTRegion::UnionRectsInto(const RectList& list, RectList& out, bool clear) const {
    VTRegion result(*this);
    for (const VTRect& rect : list) {
        result.Union(rect);
    }
    if (clear) {
        out.Clear();
    }
    for (const VTRect& rect : result.m_rects) {
        out.Append(rect);
    }
}

void VTRegion::SubtractRectsInto(const RectList& list, RectList& out, bool clear) const {
    if (clear) {
        out.Clear();
    }
    if (m_rects.IsEmpty()) {
        return;
    }
    VTRegion result(*this);
    for (const VTRect& rect : list) {
        result.Subtract(rect);
    }
    for (const VTRect& rect : result.m_rects) {
        out.Append(rect);
    }
}

bool VTRegion::IntersectRectsInto(const RectList& list, RectList& out, bool clear) const {
    if (clear) {
        out.Clear();
    }
    if (m_rects.IsEmpty()) {
        return false;
    }
    bool any = false;
    for (const VTRect& rect : list) {
        any = m_rects.Intersect(rect, out, false) || any;
    }
    return any;
}

void VTRegion::UnionRects(const RectList& list) {
    RectList result;
    UnionRectsInto(list, result, true);
    m_rects.Swap(result);
}

void VTRegion::SubtractRects(const RectList& list) {
    RectList result;
    SubtractRectsInto(list, result, true);
    m_rects.Swap(result);
}

void VTRegion::IntersectRects(const RectList& list) {
    RectList result;
    IntersectRectsInto(list, result, true);
    m_rects.Swap(result);
}

void VTRegion::UnionBounds(const VTRect& rect) {
    RectList both = m_rects;
    both.Append(rect);
    VTRect bounds;
    int64_t area = 0;
    int64_t boundsArea = 0;
    both.GetBoundsAndArea(bounds, area, boundsArea);
    m_rects.Clear();
    m_rects.Append(bounds);
}

void VTRegion::CollapseToBounds() {
    if (m_rects.Size() < 2) {
        return;
    }
    const VTRect bounds = GetBounds();
    m_rects.Clear();
    m_rects.Append(bounds);
}

void VTRegion::Optimize() {
    if (m_rects.Size() < 2) {
        return;
    }
    VTRect bounds;
    int64_t area = 0;
    int64_t boundsArea = 0;
    if (m_rects.GetBoundsAndArea(bounds, area, boundsArea)) {
        m_rects.Clear();
        m_rects.Append(bounds);
    }
}
