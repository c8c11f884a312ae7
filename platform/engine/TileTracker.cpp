#include "TileTracker.h"

#include <stddef.h>
#include <string.h>

#include <algorithm>

namespace {

constexpr uint64_t kSeed = 0xcbf29ce484222325ull;

uint64_t Mix(uint64_t hash, uint64_t word) {
    return (hash ^ word) * 0x100000001b3ull;
}

uint32_t PixelAt(const uint8_t* data, int stride, int x, int y) {
    uint32_t pixel;
    memcpy(&pixel, data + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(x) * 4, sizeof(pixel));
    return pixel;
}

}  // namespace

void TileTracker::Forget() {
    m_width = m_height = m_columns = 0;
    m_middles.clear();
    m_hashes.clear();
    m_hashed.clear();
}

void TileTracker::Hash(const uint8_t* data, int width, int height, int stride,
                       std::vector<uint64_t>& hashes) const {
    for (int y = 0; y < height; ++y) {
        const uint8_t* line = data + static_cast<ptrdiff_t>(y) * stride;
        const size_t rowStart = static_cast<size_t>(y / kTile) * m_columns;
        for (int column = 0; column < m_columns; ++column) {
            if (!m_hashed[rowStart + column]) {
                continue;
            }
            int x = column * kTile;
            const int end = std::min(width, x + kTile);
            // Four independent lanes keep the multiplier busy; they fold into the tile's hash. Named, not an
            // array, so that they stay in registers instead of going through memory at every step.
            uint64_t lane0 = hashes[rowStart + column], lane1 = 0x84222325cbf29ce4ull, lane2 = 0x1b3ull,
                     lane3 = 0x100000001ull;
            for (; x + 8 <= end; x += 8) {
                const uint8_t* at = line + static_cast<ptrdiff_t>(x) * 4;
                uint64_t word0, word1, word2, word3;
                memcpy(&word0, at, sizeof(word0));
                memcpy(&word1, at + 8, sizeof(word1));
                memcpy(&word2, at + 16, sizeof(word2));
                memcpy(&word3, at + 24, sizeof(word3));
                lane0 = Mix(lane0, word0);
                lane1 = Mix(lane1, word1);
                lane2 = Mix(lane2, word2);
                lane3 = Mix(lane3, word3);
            }
            uint64_t hash = Mix(Mix(Mix(lane0, lane1), lane2), lane3);
            // The tile's span of this line, two pixels to a word; an odd last pixel on its own.
            for (; x + 2 <= end; x += 2) {
                uint64_t word;
                memcpy(&word, line + static_cast<ptrdiff_t>(x) * 4, sizeof(word));
                hash = Mix(hash, word);
            }
            if (x < end) {
                hash = Mix(hash, PixelAt(data, stride, x, y));
            }
            hashes[rowStart + column] = hash;
        }
    }
}

TileTracker::Box TileTracker::Track(const uint8_t* data, int width, int height, int stride) {
    const int columns = (width + kTile - 1) / kTile, rows = (height + kTile - 1) / kTile;
    const size_t tiles = static_cast<size_t>(columns) * rows;
    const bool comparable = width == m_width && height == m_height && m_middles.size() == tiles;
    std::vector<uint8_t> wasHashed = comparable ? std::move(m_hashed) : std::vector<uint8_t>(tiles, 0);
    m_width = width;
    m_height = height;
    m_columns = columns;
    m_middles.resize(tiles);
    // A changed middle settles its tile at once; every other tile is hashed, so that this frame and the
    // next have hashes to compare.
    m_hashed.assign(tiles, 1);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const size_t at = static_cast<size_t>(row) * columns + column;
            const uint32_t middle = PixelAt(data, stride, std::min(width - 1, column * kTile + kTile / 2),
                                            std::min(height - 1, row * kTile + kTile / 2));
            if (comparable && middle != m_middles[at]) {
                m_hashed[at] = 0;
            }
            m_middles[at] = middle;
        }
    }
    std::vector<uint64_t> hashes(tiles, kSeed);
    Hash(data, width, height, stride, hashes);
    Box box{width, height, 0, 0};
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const size_t at = static_cast<size_t>(row) * columns + column;
            // Unchanged only when both frames were hashed and agree: a tile whose hash the frame before
            // skipped has nothing to be compared with.
            if (comparable && m_hashed[at] && wasHashed[at] && hashes[at] == m_hashes[at]) {
                continue;
            }
            box = {std::min(box.x0, column * kTile), std::min(box.y0, row * kTile),
                   std::max(box.x1, std::min(width, (column + 1) * kTile)),
                   std::max(box.y1, std::min(height, (row + 1) * kTile))};
        }
    }
    m_hashes = std::move(hashes);
    return box;
}
