#pragma once

/// A set of pixels as a list of pairwise disjoint, non-empty rectangles: the compositor's dirty, paint and
/// opaque areas.
///
/// Not locked: its owner (a view or the view tree) holds its own lock around it. "Into" forms write to `out`
/// (emptied first when `clear`) and leave the region unchanged.

#include "display/RectList.h"

class VTRegion {
public:
    VTRegion() = default;
    /// Holds exactly `rect`, even an empty one.
    explicit VTRegion(const VTRect& rect) { m_rects.Append(rect); }
    virtual ~VTRegion() = default;
    VTRegion(const VTRegion&) = default;
    VTRegion& operator=(const VTRegion&) = default;

    void Clear() { m_rects.Clear(); }
    bool IsEmpty() const { return m_rects.IsEmpty(); }
    void Assign(const VTRegion& region) { m_rects = region.m_rects; }
    void AssignRects(const RectList& list) { m_rects = list; }
    void GetRects(RectList& out) const { out = m_rects; }
    const RectList& Rects() const { return m_rects; }
    /// Exchanges the lists: with an empty `out`, the region is left empty.
    void TakeRects(RectList& out) { m_rects.Swap(out); }
    void Swap(VTRegion& region) { m_rects.Swap(region.m_rects); }
    void Translate(int32_t dx, int32_t dy) { m_rects.Translate(dx, dy); }
    bool Contains(int32_t x, int32_t y) const { return m_rects.Contains(x, y); }
    /// All zero when empty.
    VTRect GetBounds() const;
    bool IsRectangular(int64_t& area, int64_t& boundsArea) const;

    void Union(const VTRect& rect);
    void Subtract(const VTRect& rect);
    /// An empty `rect` clears the region.
    void Intersect(const VTRect& rect);

    void UnionInto(const VTRect& rect, RectList& out, bool clear) const;
    void UnionRectsInto(const RectList& list, RectList& out, bool clear) const;
    void UnionRegionInto(const VTRegion& region, RectList& out, bool clear) const {
        UnionRectsInto(region.m_rects, out, clear);
    }
    void SubtractInto(const VTRect& rect, RectList& out, bool clear) const {
        m_rects.Subtract(rect, out, clear);
    }
    void SubtractRectsInto(const RectList& list, RectList& out, bool clear) const;
    void SubtractRegionInto(const VTRegion& region, RectList& out, bool clear) const {
        SubtractRectsInto(region.m_rects, out, clear);
    }
    bool IntersectInto(const VTRect& rect, RectList& out, bool clear) const {
        return m_rects.Intersect(rect, out, clear);
    }
    bool IntersectRectsInto(const RectList& list, RectList& out, bool clear) const;
    bool IntersectRegionInto(const VTRegion& region, RectList& out, bool clear) const {
        return IntersectRectsInto(region.m_rects, out, clear);
    }

    void Union(const VTRegion& region) { UnionRects(region.m_rects); }
    void UnionRects(const RectList& list);
    void Subtract(const VTRegion& region) { SubtractRects(region.m_rects); }
    void SubtractRects(const RectList& list);
    void Intersect(const VTRegion& region) { IntersectRects(region.m_rects); }
    void IntersectRects(const RectList& list);

    /// Becomes the one bounding rectangle of its bounds and `rect`.
    void UnionBounds(const VTRect& rect);
    /// Two or more rectangles become their bounds: fewer rectangles for a few more pixels.
    void CollapseToBounds();
    /// Two or more rectangles that tile their bounds exactly become that one rectangle.
    void Optimize();

    void Dump() const { RectListDump(m_rects); }
    bool UniqueCheck() const { return RectListUniqueCheck(m_rects); }

private:
    RectList m_rects;
};

/// Compares region arithmetic with a point-by-point count on 1000 random regions; true when all agree.
bool LogicTest();
