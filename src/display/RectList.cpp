#include "display/RectList.h"

#include <algorithm>
#include <limits>

#include "base/Log.h"

VELTO_LOG_MODULE("graphic");

namespace {

// Rectangles print as left, top, right, bottom.
#define RECT_FMT "[%d,%d,%d,%d]"
#define RECT_ARGS(r) (r).x, (r).y, (r).GetRight(), (r).GetBottom()

void AppendPiece(RectList& out, const char* label, const VTRect& piece) {
    if (piece.IsEmpty()) {
        return;
    }
    VLOG_LOG("%s Rect" RECT_FMT "\n", label, RECT_ARGS(piece));
    out.Append(piece);
}

}  // namespace

bool RectList::Subtract(const VTRect& a, const VTRect& b, RectList& out, bool clear) {
    VLOG_LOG("Rect" RECT_FMT " - Rect" RECT_FMT " === start \n", RECT_ARGS(a), RECT_ARGS(b));
    // The far edges in 64 bits, so that they don't wrap round near the end of the range. What lies past the
    // range's end is no piece: nothing is placed there.
    const int32_t ax1 = a.x, ay1 = a.y;
    const int64_t ax2 = int64_t{a.x} + a.w, ay2 = int64_t{a.y} + a.h;
    const int32_t ix1 = std::max(ax1, b.x);
    const int32_t iy1 = std::max(ay1, b.y);
    const int64_t ix2 = std::min(ax2, int64_t{b.x} + b.w);
    const int64_t iy2 = std::min(ay2, int64_t{b.y} + b.h);
    const int64_t iw = ix2 - ix1;
    const int64_t ih = iy2 - iy1;
    if (clear) {
        out.Clear();
    }
    if (iw <= 0 || ih <= 0) {
        VLOG_LOG("OG Rect" RECT_FMT "\n", RECT_ARGS(a));
        out.Append(a);
        VLOG_LOG("Rect" RECT_FMT " - Rect" RECT_FMT " === end \n", RECT_ARGS(a), RECT_ARGS(b));
        return false;
    }
    // The overlap lies within `a`: every size fits, and so do the far edges of the overlap below the end.
    const int32_t height = static_cast<int32_t>(ih);
    AppendPiece(out, "T*", VTRect(ax1, ay1, a.w, iy1 - ay1));
    AppendPiece(out, "ML", VTRect(ax1, iy1, ix1 - ax1, height));
    if (ix2 <= std::numeric_limits<int32_t>::max()) {
        AppendPiece(out, "MR",
                    VTRect(static_cast<int32_t>(ix2), iy1, static_cast<int32_t>(ax2 - ix2), height));
    }
    if (iy2 <= std::numeric_limits<int32_t>::max()) {
        AppendPiece(out, "B*", VTRect(ax1, static_cast<int32_t>(iy2), a.w, static_cast<int32_t>(ay2 - iy2)));
    }
    VLOG_LOG("Rect" RECT_FMT " - Rect" RECT_FMT " === end \n", RECT_ARGS(a), RECT_ARGS(b));
    return true;
}

void RectList::Subtract(const VTRect& cut, RectList& out, bool clear) const {
    if (clear) {
        out.Clear();
    }
    for (const VTRect& rect : m_rects) {
        Subtract(rect, cut, out, false);
    }
}

bool RectList::Intersect(const VTRect& rect, RectList& out, bool clear) const {
    if (clear) {
        out.Clear();
    }
    bool any = false;
    for (const VTRect& r : m_rects) {
        VTRect overlap;
        if (VTRect::Intersect(r, rect, overlap)) {
            out.Append(overlap);
            any = true;
        }
    }
    return any;
}

bool RectList::Contains(int32_t x, int32_t y) const {
    return std::any_of(m_rects.begin(), m_rects.end(), [x, y](const VTRect& r) { return r.Contains(x, y); });
}

void RectList::Translate(int32_t dx, int32_t dy) {
    for (VTRect& r : m_rects) {
        r.x += dx;
        r.y += dy;
    }
}

bool RectList::GetBoundsAndArea(VTRect& bounds, int64_t& area, int64_t& boundsArea) const {
    bounds.Clear();
    area = 0;
    bool first = true;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    for (const VTRect& r : m_rects) {
        if (r.IsEmpty()) {
            continue;
        }
        area += static_cast<int64_t>(r.w) * r.h;
        if (first) {
            left = r.x, top = r.y, right = r.GetRight(), bottom = r.GetBottom();
            first = false;
        } else {
            left = std::min(left, r.x);
            top = std::min(top, r.y);
            right = std::max(right, r.GetRight());
            bottom = std::max(bottom, r.GetBottom());
        }
    }
    if (!first) {
        bounds = VTRect(left, top, right - left, bottom - top);
    }
    boundsArea = bounds.IsEmpty() ? 0 : static_cast<int64_t>(bounds.w) * bounds.h;
    return area == boundsArea;
}

int RectListContainsPointCount(const RectList& list, int32_t x, int32_t y) {
    int count = 0;
    for (const VTRect& r : list) {
        if (r.Contains(x, y)) {
            VLOG_LOG("Rect" RECT_FMT " contains [%d,%d]\n", RECT_ARGS(r), x, y);
            ++count;
        }
    }
    return count;
}

void RectListDump(const RectList& list) {
    const size_t count = list.Size();
    for (size_t i = 0; i < count; ++i) {
        VLOG_OUT("RectList(%p)::[%zu/%zu] = [%d,%d,%d,%d)\n", static_cast<const void*>(&list), i, count,
                 RECT_ARGS(list[i]));
    }
}

bool RectListUniqueCheck(const RectList& list) {
    VTRect bounds;
    int64_t area = 0;
    int64_t boundsArea = 0;
    list.GetBoundsAndArea(bounds, area, boundsArea);
    for (int32_t x = bounds.x; x < bounds.GetRight(); ++x) {
        for (int32_t y = bounds.y; y < bounds.GetBottom(); ++y) {
            if (RectListContainsPointCount(list, x, y) > 1) {
                VLOG_ERR("RectList[%p] UniqueCheck failed with Point[%d,%d]\n",
                         static_cast<const void*>(&list), x, y);
                return false;
            }
        }
    }
    return true;
}
