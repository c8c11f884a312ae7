#pragma once

#include <cairo.h>

#include "VeltoGC.h"

/// The drawing surface of script objects over a cairo context, limited to one object's area.
class CairoGC : public VeltoGC {
public:
    CairoGC(cairo_t* cr, int x, int y, int width, int height);
    ~CairoGC() override;
    CairoGC(const CairoGC&) = delete;
    CairoGC& operator=(const CairoGC&) = delete;

    void FillRect(int x, int y, int width, int height, uint32_t argb) override;
    void StrokeRect(int x, int y, int width, int height, uint32_t argb, int lineWidth) override;
    void Save() override;
    void Restore() override;
    void Clip(int x, int y, int width, int height) override;
    void DrawText(int x, int y, const char* text, int size, int maxWidth, int alpha, uint32_t argb, int bold,
                  int italic, int align) override;

private:
    void SetColor(uint32_t argb, double alpha = 1.0);

    cairo_t* m_cr;
    int m_depth = 0;  // Saves not yet restored
};
