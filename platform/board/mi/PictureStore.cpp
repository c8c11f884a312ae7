#include "PictureStore.h"

#include <utility>

namespace board {
namespace {

constexpr uint32_t kStrideAlignment = 64;  // rows start on the engines' bus width
constexpr size_t kMaxSpare = 8;

}  // namespace

void Picture::Describe(MI_SYS_BufInfo_t* info) {
    *info = MI_SYS_BufInfo_t{};
    info->eBufType = E_MI_SYS_BUFDATA_FRAME;
    info->u64Pts = pts;
    MI_SYS_FrameData_t& frame = info->stFrameData;
    frame.u16Width = width;
    frame.u16Height = height;
    frame.ePixelFormat = E_MI_SYS_PIXEL_FRAME_YUV_SEMIPLANAR_420;
    frame.pVirAddr[0] = luma();
    frame.pVirAddr[1] = chroma();
    frame.u32Stride[0] = stride;
    frame.u32Stride[1] = stride;
    frame.u32BufSize = uint32_t(data.size());
}

PictureStore& PictureStore::Get() {
    static PictureStore* store = new PictureStore;  // outlives every thread that still hands pictures on
    return *store;
}

std::unique_ptr<Picture> PictureStore::Make(uint16_t width, uint16_t height) {
    const uint32_t stride = (uint32_t{width} + kStrideAlignment - 1) / kStrideAlignment * kStrideAlignment;
    const size_t bytes = size_t{stride} * height + size_t{stride} * ((height + 1) / 2);
    std::unique_ptr<Picture> picture;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& spare : m_spare) {
            if (spare->data.size() == bytes) {
                picture = std::move(spare);
                spare = std::move(m_spare.back());
                m_spare.pop_back();
                break;
            }
        }
    }
    if (!picture) {
        picture = std::make_unique<Picture>();
        picture->data.resize(bytes);
    }
    picture->width = width;
    picture->height = height;
    picture->stride = stride;
    picture->pts = 0;
    picture->fromInput = false;
    picture->port = {};
    return picture;
}

MI_SYS_BUF_HANDLE PictureStore::Lend(std::unique_ptr<Picture> picture) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const MI_SYS_BUF_HANDLE handle = m_next++;
    m_lent.emplace(handle, std::move(picture));
    return handle;
}

std::unique_ptr<Picture> PictureStore::Take(MI_SYS_BUF_HANDLE handle, From from) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_lent.find(handle);
    if (it == m_lent.end() || it->second->fromInput != (from == From::Input)) {
        return nullptr;
    }
    std::unique_ptr<Picture> picture = std::move(it->second);
    m_lent.erase(it);
    return picture;
}

void PictureStore::Recycle(std::unique_ptr<Picture> picture) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (picture && m_spare.size() < kMaxSpare) {
        m_spare.push_back(std::move(picture));
    }
}

}  // namespace board
