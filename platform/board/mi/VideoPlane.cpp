#include "VideoPlane.h"

#include "BoardLink.h"

namespace board {

VideoPlane& VideoPlane::Get() {
    static VideoPlane* plane = new VideoPlane;  // used by decoding threads up to the process's end
    return *plane;
}

bool VideoPlane::Show(const Picture& picture) {
    BoardLink* link = BoardLink::Get();
    if (link == nullptr) {
        return false;
    }
    MI_DISP_VidWinRect_t window{};
    {
        DisplayLock lock(link->shared());
        const DisplayState& display = link->shared().display;
        if (!display.layerEnabled || !display.portEnabled) {
            return false;
        }
        window = display.portAttr.stDispWin;
    }
    if (window.u16Width == 0 || window.u16Height == 0 || picture.width == 0 || picture.height == 0 ||
        uint32_t{window.u16X} + window.u16Width > kMaxPanelWidth ||
        uint32_t{window.u16Y} + window.u16Height > kMaxPanelHeight) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), picture.width, picture.height, AV_PIX_FMT_YUV420P,
                                        window.u16Width, window.u16Height, AV_PIX_FMT_BGR0, SWS_BILINEAR,
                                        nullptr, nullptr, nullptr));
    if (!m_scaler) {
        return false;
    }
    const size_t chromaWidth = (size_t{picture.width} + 1) / 2,
                 chromaHeight = (size_t{picture.height} + 1) / 2;
    m_u.resize(chromaWidth * chromaHeight);
    m_v.resize(chromaWidth * chromaHeight);
    for (size_t row = 0; row < chromaHeight; ++row) {
        const uint8_t* pairs = picture.chroma() + row * picture.stride;
        uint8_t* u = m_u.data() + row * chromaWidth;
        uint8_t* v = m_v.data() + row * chromaWidth;
        for (size_t x = 0; x < chromaWidth; ++x) {
            u[x] = pairs[2 * x];
            v[x] = pairs[2 * x + 1];
        }
    }
    const uint8_t* const source[] = {picture.luma(), m_u.data(), m_v.data()};
    const int sourceStride[] = {int(picture.stride), int(chromaWidth), int(chromaWidth)};
    uint8_t* plane =
        link->base() + kVideoPlaneOffset + (size_t{window.u16Y} * kMaxPanelWidth + window.u16X) * 4;
    uint8_t* const destination[] = {plane};
    const int destinationStride[] = {int(kMaxPanelWidth * 4)};
    sws_scale(m_scaler.get(), source, sourceStride, 0, picture.height, destination, destinationStride);
    link->shared().video.shownNs.store(MonotonicNs(), std::memory_order_release);
    link->Bump(Counter::VideoFrames);
    return true;
}

}  // namespace board
