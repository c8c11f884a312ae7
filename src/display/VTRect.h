#pragma once

/// Rectangles and pointer bounds: plain values, copied freely, used on the main loop's thread.

#include <algorithm>
#include <cstdint>
#include <limits>

/// Left and top edge, width and height. Empty when either size is not positive; negative sizes stay in the
/// record until `Normalize`.
struct VTRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;

    constexpr VTRect() = default;
    constexpr VTRect(int32_t left, int32_t top, int32_t width, int32_t height)
        : x(left), y(top), w(width), h(height) {}

    void Clear() { *this = VTRect(); }
    constexpr int32_t GetX() const { return x; }
    constexpr int32_t GetY() const { return y; }
    /// The right and bottom edges are exclusive.
    constexpr int32_t GetRight() const { return x + w; }
    constexpr int32_t GetBottom() const { return y + h; }
    void Normalize() {
        w = std::max(w, 0);
        h = std::max(h, 0);
    }
    constexpr bool IsEmpty() const { return w <= 0 || h <= 0; }
    /// In 64 bits: a rectangle near the end of the range reaches past it.
    constexpr bool Contains(int32_t px, int32_t py) const {
        return x <= px && px < int64_t{x} + w && y <= py && py < int64_t{y} + h;
    }
    constexpr bool operator==(const VTRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    constexpr bool operator!=(const VTRect& o) const { return !(*this == o); }

    /// The overlap of `a` and `b` into `out`; all zero, and false, when they don't overlap. The far edges are
    /// summed in 64 bits, so that a rectangle placed near the end of the range can't wrap round to overlap;
    /// the overlap is no wider than either, and so fits.
    static bool Intersect(const VTRect& a, const VTRect& b, VTRect& out) {
        const int32_t left = std::max(a.x, b.x);
        const int32_t top = std::max(a.y, b.y);
        const int64_t width = std::min(int64_t{a.x} + a.w, int64_t{b.x} + b.w) - left;
        const int64_t height = std::min(int64_t{a.y} + a.h, int64_t{b.y} + b.h) - top;
        if (width <= 0 || height <= 0) {
            out.Clear();
            return false;
        }
        out = VTRect(left, top, static_cast<int32_t>(width), static_cast<int32_t>(height));
        return true;
    }
    void IntersectWith(const VTRect& b) { Intersect(*this, b, *this); }
};

/// Inclusive pointer bounds. Empty unless x1 < x2 and y1 < y2.
struct MouseRange {
    static constexpr int32_t kUnbounded = std::numeric_limits<int32_t>::max();

    int32_t x1 = -kUnbounded;
    int32_t y1 = -kUnbounded;
    int32_t x2 = kUnbounded;
    int32_t y2 = kUnbounded;

    constexpr bool IsEmpty() const { return !(x1 < x2 && y1 < y2); }
};
