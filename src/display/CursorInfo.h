#pragma once

#include <cstdint>

/// A cursor image as an application supplies it: ARGB words (alpha in the top byte), rows without gaps.
struct CursorInfo {
    int32_t hotX = 0;
    int32_t hotY = 0;
    int32_t spare = 0;  // kept, never read
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 4;
    const uint32_t* pixels = nullptr;  // not owned
};
