#pragma once

/// The board's picture buffers: NV12 pictures that travel between VDEC, DIVP and the user by handle, as
/// frame buffers travel between the chip's engines, never copied on the way.
///
/// A handle stands for one picture until it is consumed (injected, put back or released). Any thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "mi_sys.h"

namespace board {

struct Picture {
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t stride = 0;  // bytes of a row, in both planes
    uint64_t pts = 0;
    bool fromInput = false;     // granted by an input port: goes back through ChnInputPortPutBuf
    MI_SYS_ChnPort_t port{};    // the input port that granted it
    std::vector<uint8_t> data;  // the luma plane, then the interleaved chroma plane

    uint8_t* luma() { return data.data(); }
    uint8_t* chroma() { return data.data() + size_t{stride} * height; }
    const uint8_t* luma() const { return data.data(); }
    const uint8_t* chroma() const { return data.data() + size_t{stride} * height; }
    /// Describes the picture as MI SYS hands a frame buffer out.
    void Describe(MI_SYS_BufInfo_t* info);
};

class PictureStore {
public:
    static PictureStore& Get();

    /// A picture of the given size, its buffer reused from one given back when possible.
    std::unique_ptr<Picture> Make(uint16_t width, uint16_t height);
    /// Keeps the picture under a new handle.
    MI_SYS_BUF_HANDLE Lend(std::unique_ptr<Picture> picture);
    enum class From { Input, Output };
    /// Gives back the picture of a handle and forgets the handle; null for an unknown one or one that
    /// came from the other kind of port, which stays lent.
    std::unique_ptr<Picture> Take(MI_SYS_BUF_HANDLE handle, From from);
    /// Keeps a consumed picture's buffer for the next of its size.
    void Recycle(std::unique_ptr<Picture> picture);

private:
    std::mutex m_mutex;  // guards the fields below
    MI_SYS_BUF_HANDLE m_next = 1;
    std::unordered_map<MI_SYS_BUF_HANDLE, std::unique_ptr<Picture>> m_lent;
    std::vector<std::unique_ptr<Picture>> m_spare;
};

}  // namespace board
