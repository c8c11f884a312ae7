#pragma once

#include <stdint.h>

#include <vector>

/// Finds the area of a frame that differs from the frame before, without a copy of that frame: a hash of
/// each square tile, and its middle pixel, stand for it. A tile whose middle pixel changed is known to have
/// changed without reading the rest of it, so a frame that changes everywhere costs a pixel a tile.
///
/// Used on one thread.
class TileTracker {
public:
    static constexpr int kTile = 32;  // pixels on a side

    struct Box {
        int x0, y0, x1, y1;  // x1, y1 exclusive
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
    };

    /// The area of the ARGB32 frame `data` that changed since the frame tracked before, whole tiles of it;
    /// all of it after `Forget` or a change of size. A tile may be reported changed once more than it did,
    /// never the other way round. `width` and `height` are at least 1, `stride` at least `width` * 4.
    Box Track(const uint8_t* data, int width, int height, int stride);

    /// The frame before is gone: the next one is new everywhere.
    void Forget();

private:
    /// Hashes the tiles of `data` that `m_hashed` marks as due, over its whole rows.
    void Hash(const uint8_t* data, int width, int height, int stride, std::vector<uint64_t>& hashes) const;

    int m_width = 0, m_height = 0, m_columns = 0;
    std::vector<uint32_t> m_middles;  // of the frame before
    std::vector<uint64_t> m_hashes;   // of the frame before, where `m_hashed` says so
    std::vector<uint8_t> m_hashed;    // the tiles of the frame before that were hashed
};
