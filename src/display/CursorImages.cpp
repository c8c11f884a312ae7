#include "display/CursorImages.h"

#include <array>
#include <cstring>

namespace {

constexpr int kSize = 24;

// '#' black, '+' half-transparent black (the anti-aliased edge), 'o' white, anything else transparent.
constexpr const char* kArrow[kSize] = {
    "",
    "",
    ".........#",
    ".........##",
    ".........#o#",
    ".........#oo#",
    ".........#ooo#",
    ".........#oooo#",
    ".........#ooooo#",
    ".........#oooooo#",
    ".........#ooooooo#",
    ".........#oooooooo#",
    ".........#ooooo#####+",
    ".........#oo#oo#+",
    ".........#o#+#oo#",
    ".........##+.#oo#+",
    ".........#+...+#oo#",
    "...............#oo#",
    "...............+##+",
    "",
    "",
    "",
    "",
    "",
};

constexpr const char* kHand[kSize] = {
    "",
    "",
    "",
    "..........####",
    ".........#oooo#",
    ".........#oooo#",
    ".........#oooo#",
    ".........#oooo###",
    ".........#oooo#oo###",
    ".........#oooo#oo#oo##",
    "......##.#oooo#oo#oo#o#",
    ".....#oo##oooooooooooo#",
    ".....#ooo#oooooooooooo#",
    "......#oo#oooooooooooo#",
    ".......#oooooooooooooo#",
    ".......#ooooooooooooo#",
    "........#oooooooooooo#",
    "........#ooooooooooo#",
    ".........#oooooooooo#",
    ".........#oooooooooo#",
    ".........############",
    "",
    "",
    "",
};

constexpr uint32_t PixelOf(char c) {
    switch (c) {
        case '#':
            return 0xFF000000u;
        case '+':
            return 0x80000000u;
        case 'o':
            return 0xFFFFFFFFu;
        default:
            return 0;
    }
}

using Pixels = std::array<uint32_t, kSize * kSize>;

Pixels Paint(const char* const (&rows)[kSize]) {
    Pixels pixels{};
    for (int y = 0; y < kSize; ++y) {
        const size_t length = strlen(rows[y]);
        for (size_t x = 0; x < length && x < static_cast<size_t>(kSize); ++x) {
            pixels[y * kSize + x] = PixelOf(rows[y][x]);
        }
    }
    return pixels;
}

CursorInfo InfoOf(const Pixels& pixels, int hotX, int hotY) {
    CursorInfo info;
    info.hotX = hotX;
    info.hotY = hotY;
    info.width = kSize;
    info.height = kSize;
    info.bytesPerPixel = 4;
    info.pixels = pixels.data();
    return info;
}

}  // namespace

const CursorInfo& ArrowCursorInfo() {
    static const Pixels pixels = Paint(kArrow);
    static const CursorInfo info = InfoOf(pixels, 0, 0);
    return info;
}

const CursorInfo& HandCursorInfo() {
    static const Pixels pixels = Paint(kHand);
    static const CursorInfo info = InfoOf(pixels, 5, 2);
    return info;
}
