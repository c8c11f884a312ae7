#include "Compositor.h"

#include <cairo.h>
#include <directfb.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Handles.h"

namespace board {
namespace {

uint32_t Over(uint32_t top, uint32_t below, bool premultiplied) {
    const uint32_t a = top >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t t = (top >> shift) & 0xFF;
        const uint32_t b = (below >> shift) & 0xFF;
        const uint32_t c = premultiplied ? std::min<uint32_t>(255, t + (b * (255 - a) + 127) / 255)
                                         : (t * a + b * (255 - a) + 127) / 255;
        out |= c << shift;
    }
    return out;
}

}  // namespace

bool Compositor::Compose(const LayerView& layer, std::vector<uint32_t>* out, uint32_t* width,
                         uint32_t* height) const {
    auto& shared = *reinterpret_cast<Shared*>(const_cast<uint8_t*>(m_memory));
    DisplayState display;
    {
        if (pthread_mutex_lock(&shared.lock) == EOWNERDEAD) {
            pthread_mutex_consistent(&shared.lock);
        }
        display = shared.display;
        pthread_mutex_unlock(&shared.lock);
    }
    if (!PanelSize(display.pubAttr, width, height)) {
        return false;
    }
    out->assign(size_t{*width} * *height, display.pubAttr.u32BgColor & 0xFFFFFF);
    if (display.layerEnabled && display.portEnabled) {
        ComposeVideo(display, *width, *height, out->data());
    }
    if (layer.shown) {
        ComposeLayer(layer, *width, *height, out->data());
    }
    return true;
}

void Compositor::ComposeVideo(const DisplayState& display, uint32_t width, uint32_t height,
                              uint32_t* out) const {
    const MI_DISP_VidWinRect_t& win = display.portAttr.stDispWin;
    const auto* plane = reinterpret_cast<const uint32_t*>(m_memory + kVideoPlaneOffset);
    const uint32_t right = std::min<uint32_t>(width, uint32_t{win.u16X} + win.u16Width);
    const uint32_t bottom = std::min<uint32_t>(height, uint32_t{win.u16Y} + win.u16Height);
    for (uint32_t y = win.u16Y; y < bottom; ++y) {
        for (uint32_t x = win.u16X; x < right; ++x) {
            out[size_t{y} * width + x] = plane[size_t{y} * kMaxPanelWidth + x] & 0xFFFFFF;
        }
    }
}

void Compositor::ComposeLayer(const LayerView& layer, uint32_t width, uint32_t height, uint32_t* out) const {
    const uint32_t w = std::min(width, layer.width);
    const uint32_t h = std::min(height, layer.height);
    if (h == 0 || layer.pitch < w * 4 ||
        layer.offset + uint64_t{layer.pitch} * (h - 1) + uint64_t{w} * 4 > kVideoMemorySize) {
        return;
    }
    const uint8_t* base = m_memory + kVideoMemoryOffset + layer.offset;
    const bool alpha = layer.format == DSPF_ARGB;
    for (uint32_t y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(base + size_t{y} * layer.pitch);
        uint32_t* dst = out + size_t{y} * width;
        for (uint32_t x = 0; x < w; ++x) {
            dst[x] = alpha ? Over(row[x], dst[x], layer.premultiplied) : row[x] & 0xFFFFFF;
        }
    }
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height,
              std::string* error) {
    // Open the file first: cairo would only say that writing failed, not why.
    if (!UniqueFd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)).valid()) {
        *error = strerror(errno);
        return false;
    }
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, int(width));
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels.data())), CAIRO_FORMAT_RGB24,
            int(width), int(height), stride),
        &cairo_surface_destroy);
    const cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        *error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace board
