#pragma once

#include <stdint.h>

/// The engine's drawing surface for script objects and players while a page paints. Colours are
/// 0xAARRGGBB, not premultiplied; coordinates are those given to `OnPaint`. Valid only during that call.
class VeltoGC {
public:
    virtual ~VeltoGC() = default;
    /// Replaces the pixels: a colour of 0 makes them transparent black.
    virtual void FillRect(int x, int y, int width, int height, uint32_t argb) = 0;
    virtual void StrokeRect(int x, int y, int width, int height, uint32_t argb, int lineWidth) = 0;
    /// Limits later drawing to the rectangle, inside the object's area, until `Restore`.
    virtual void Save() = 0;
    virtual void Restore() = 0;
    virtual void Clip(int x, int y, int width, int height) = 0;
    /// A line of text whose top left corner is (x, y), `size` pixels high, cut at `maxWidth` (-1: not
    /// cut), `alpha` 0 to 255 over the colour's own, `bold` and `italic` 0 or 1, `align` 0 left, 1 centre,
    /// 2 right of x.
    virtual void DrawText(int x, int y, const char* text, int size, int maxWidth, int alpha, uint32_t argb,
                          int bold, int italic, int align) = 0;
};
