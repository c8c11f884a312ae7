#include "CairoGC.h"

#include <algorithm>

CairoGC::CairoGC(cairo_t* cr, int x, int y, int width, int height) : m_cr(cr) {
    cairo_save(m_cr);
    cairo_rectangle(m_cr, x, y, width, height);
    cairo_clip(m_cr);
}

CairoGC::~CairoGC() {
    while (m_depth > 0) {
        Restore();
    }
    cairo_restore(m_cr);
}

void CairoGC::SetColor(uint32_t argb, double alpha) {
    cairo_set_source_rgba(m_cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0 * alpha);
}

void CairoGC::FillRect(int x, int y, int width, int height, uint32_t argb) {
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    SetColor(argb);
    cairo_rectangle(m_cr, x, y, width, height);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void CairoGC::StrokeRect(int x, int y, int width, int height, uint32_t argb, int lineWidth) {
    cairo_save(m_cr);
    SetColor(argb);
    cairo_set_line_width(m_cr, std::max(lineWidth, 1));
    cairo_rectangle(m_cr, x + 0.5, y + 0.5, width - 1, height - 1);
    cairo_stroke(m_cr);
    cairo_restore(m_cr);
}

void CairoGC::Save() {
    cairo_save(m_cr);
    ++m_depth;
}

void CairoGC::Restore() {
    if (m_depth > 0) {
        cairo_restore(m_cr);
        --m_depth;
    }
}

void CairoGC::Clip(int x, int y, int width, int height) {
    cairo_rectangle(m_cr, x, y, width, height);
    cairo_clip(m_cr);
}

void CairoGC::DrawText(int x, int y, const char* text, int size, int maxWidth, int alpha, uint32_t argb,
                       int bold, int italic, int align) {
    if (text == nullptr || size <= 0) {
        return;
    }
    cairo_save(m_cr);
    cairo_select_font_face(m_cr, "sans-serif",
                           italic != 0 ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           bold != 0 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(m_cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(m_cr, text, &extents);
    double left = x;
    if (align == 1) {
        left -= extents.x_advance / 2;
    } else if (align == 2) {
        left -= extents.x_advance;
    }
    if (maxWidth >= 0) {
        cairo_rectangle(m_cr, left, y, maxWidth, size * 2);
        cairo_clip(m_cr);
    }
    cairo_font_extents_t font;
    cairo_font_extents(m_cr, &font);
    SetColor(argb, std::clamp(alpha, 0, 255) / 255.0);
    cairo_move_to(m_cr, left, y + font.ascent);
    cairo_show_text(m_cr, text);
    cairo_restore(m_cr);
}
