#pragma once

/// An ordered list of rectangles and the rectangle arithmetic that regions rest on. The order is that of
/// insertion; every operation keeps it, and rectangles are painted in it.

#include <vector>

#include "display/VTRect.h"

class RectList {
public:
    using Storage = std::vector<VTRect>;

    RectList() = default;
    RectList(std::initializer_list<VTRect> rects) : m_rects(rects) {}

    /// Appends to `out` the parts of `rect` outside `cut` (at most four: top, middle left, middle right,
    /// bottom); `out` is emptied first when `clear`. False when the two don't overlap, and `rect` is then
    /// appended whole.
    static bool Subtract(const VTRect& rect, const VTRect& cut, RectList& out, bool clear);

    /// Each rectangle minus `cut`.
    void Subtract(const VTRect& cut, RectList& out, bool clear) const;
    /// The non-empty overlaps with `rect`; true when there was one.
    bool Intersect(const VTRect& rect, RectList& out, bool clear) const;
    bool Contains(int32_t x, int32_t y) const;
    void Translate(int32_t dx, int32_t dy);
    /// The bounds of the non-empty rectangles, their summed area and the area of the bounds; true when the
    /// two areas are equal, that is when the rectangles tile their bounds exactly (if they are disjoint).
    bool GetBoundsAndArea(VTRect& bounds, int64_t& area, int64_t& boundsArea) const;

    void Append(const VTRect& rect) { m_rects.push_back(rect); }
    void Clear() { m_rects.clear(); }
    bool IsEmpty() const { return m_rects.empty(); }
    size_t Size() const { return m_rects.size(); }
    void Swap(RectList& other) { m_rects.swap(other.m_rects); }
    const VTRect& operator[](size_t i) const { return m_rects[i]; }
    Storage::const_iterator begin() const { return m_rects.begin(); }
    Storage::const_iterator end() const { return m_rects.end(); }
    bool operator==(const RectList& other) const { return m_rects == other.m_rects; }

private:
    Storage m_rects;
};

/// How many rectangles contain the point; each hit is traced.
int RectListContainsPointCount(const RectList& list, int32_t x, int32_t y);
void RectListDump(const RectList& list);
/// False at the first point, column by column, that two rectangles share. Visits every pixel of the
/// bounds: for debugging only.
bool RectListUniqueCheck(const RectList& list);
