#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BoardProtocol.h"

namespace board {

/// What the on-screen layer shows: a surface in video memory.
struct LayerView {
    bool shown = false;
    uint64_t offset = 0;  // within video memory
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;
    uint32_t format = 0;  // DirectFB pixel format
    bool premultiplied = false;
};

/// The panel as the viewer sees it: the display's background, the video plane within its window, and
/// the on-screen layer over both with its per-pixel alpha.
class Compositor {
public:
    explicit Compositor(const uint8_t* memory) : m_memory(memory) {}

    /// Composes into `out`, `width` x `height` pixels of 32-bit XRGB; false when the panel's size is unset.
    bool Compose(const LayerView& layer, std::vector<uint32_t>* out, uint32_t* width, uint32_t* height) const;

private:
    void ComposeVideo(const DisplayState& display, uint32_t width, uint32_t height, uint32_t* out) const;
    void ComposeLayer(const LayerView& layer, uint32_t width, uint32_t height, uint32_t* out) const;

    const uint8_t* m_memory;  // the board's memory, mapped
};

/// Writes XRGB pixels as a PNG file; false with `error` set when the file cannot be written.
bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height,
              std::string* error);

}  // namespace board
