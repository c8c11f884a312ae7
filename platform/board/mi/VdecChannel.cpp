#include "VdecChannel.h"

#include <chrono>
#include <cstring>

#include "BoardLink.h"

namespace board {
namespace {

constexpr MI_S32 Err(MI_ErrReason_e reason) {
    return MI_DEF_ERR(E_MI_MODULE_ID_VDEC, reason);
}

constexpr size_t kMaxReady = 16;  // decoded pictures the output port holds before the decoder stalls
constexpr int kMaxWidth = 1920;
constexpr int kMaxHeight = 1088;

}  // namespace

std::unique_ptr<VdecChannel> VdecChannel::Create(const MI_VDEC_ChnAttr_t& attr) {
    const AVCodec* codec = avcodec_find_decoder(
        attr.eCodecType == E_MI_VDEC_CODEC_TYPE_H265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    if (codec == nullptr) {
        return nullptr;
    }
    AvCodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) {
        return nullptr;
    }
    // One thread: frame threads would hold back as many pictures as they run.
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        return nullptr;
    }
    return std::unique_ptr<VdecChannel>(new VdecChannel(attr, std::move(context)));
}

VdecChannel::VdecChannel(const MI_VDEC_ChnAttr_t& attr, AvCodecContextPtr codec)
    : m_attr(attr), m_codec(std::move(codec)), m_frame(av_frame_alloc()) {}

void VdecChannel::Start() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_started = true;
}

void VdecChannel::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started = false;
        Reset();
    }
    m_room.notify_all();
}

bool VdecChannel::started() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_started;
}

void VdecChannel::SetOutputSize(uint16_t width, uint16_t height) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outWidth = width;
    m_outHeight = height;
}

void VdecChannel::Reset() {
    avcodec_flush_buffers(m_codec.get());
    for (auto& picture : m_ready) {
        PictureStore::Get().Recycle(std::move(picture));
    }
    m_ready.clear();
}

bool VdecChannel::WaitForRoom(std::unique_lock<std::mutex>& lock, int32_t timeoutMs) {
    const auto roomOrStopped = [this] { return m_ready.size() < kMaxReady || !m_started; };
    if (timeoutMs < 0) {
        m_room.wait(lock, roomOrStopped);
    } else {
        m_room.wait_for(lock, std::chrono::milliseconds(timeoutMs), roomOrStopped);
    }
    return m_ready.size() < kMaxReady;
}

MI_S32 VdecChannel::Send(const MI_VDEC_VideoStream_t& stream, int32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_started) {
        return Err(E_MI_ERR_NOT_PERM);
    }
    if (stream.u32Len > m_attr.u32BufSize) {
        return Err(E_MI_ERR_ILLEGAL_PARAM);
    }
    if (stream.u32Len > 0) {
        if (!WaitForRoom(lock, timeoutMs)) {
            return m_started ? Err(E_MI_ERR_BUF_FULL) : Err(E_MI_ERR_NOT_PERM);
        }
        // libavcodec reads past the end of a packet: give it its padding.
        AvPacketPtr packet(av_packet_alloc());
        if (!packet || av_new_packet(packet.get(), int(stream.u32Len)) < 0) {
            return Err(E_MI_ERR_NOMEM);
        }
        memcpy(packet->data, stream.pu8Addr, stream.u32Len);
        packet->pts = int64_t(stream.u64PTS);
        if (const MI_S32 result = Decode(packet.get()); result != MI_SUCCESS) {
            return result;
        }
    }
    if (stream.bEndOfStream) {
        // The end of a stream lets the pictures still held for reordering out; the channel then takes a
        // new stream.
        const MI_S32 result = Decode(nullptr);
        avcodec_flush_buffers(m_codec.get());
        return result;
    }
    return MI_SUCCESS;
}

MI_S32 VdecChannel::Decode(const AVPacket* packet) {
    int sent = avcodec_send_packet(m_codec.get(), packet);
    if (sent == AVERROR(EAGAIN)) {
        if (const MI_S32 result = Receive(); result != MI_SUCCESS) {
            return result;
        }
        sent = avcodec_send_packet(m_codec.get(), packet);
    }
    // A frame that cannot be decoded (one that refers to pictures the decoder never had) is skipped, as
    // hardware skips it; only a decoder that fails outright fails the send.
    if (sent < 0 && sent != AVERROR_EOF && sent != AVERROR_INVALIDDATA) {
        return Err(E_MI_ERR_FAILED);
    }
    return Receive();
}

MI_S32 VdecChannel::Receive() {
    while (avcodec_receive_frame(m_codec.get(), m_frame.get()) == 0) {
        const AVFrame& frame = *m_frame;
        if (frame.width > kMaxWidth || frame.height > kMaxHeight || frame.width <= 0 || frame.height <= 0) {
            av_frame_unref(m_frame.get());
            return Err(E_MI_ERR_NOT_SUPPORT);
        }
        const int width = m_outWidth != 0 ? m_outWidth : frame.width;
        const int height = m_outHeight != 0 ? m_outHeight : frame.height;
        m_converter.reset(sws_getCachedContext(m_converter.release(), frame.width, frame.height,
                                               AVPixelFormat(frame.format), width, height, AV_PIX_FMT_NV12,
                                               SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!m_converter) {
            av_frame_unref(m_frame.get());
            return Err(E_MI_ERR_NOT_SUPPORT);
        }
        std::unique_ptr<Picture> picture = PictureStore::Get().Make(uint16_t(width), uint16_t(height));
        uint8_t* const planes[] = {picture->luma(), picture->chroma()};
        const int strides[] = {int(picture->stride), int(picture->stride)};
        sws_scale(m_converter.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
        picture->pts = uint64_t(frame.best_effort_timestamp);
        av_frame_unref(m_frame.get());
        m_ready.push_back(std::move(picture));
        if (const BoardLink* link = BoardLink::Get()) {
            link->Bump(Counter::VideoDecoded);
        }
    }
    return MI_SUCCESS;
}

MI_S32 VdecChannel::Take(MI_SYS_BufInfo_t* info, MI_SYS_BUF_HANDLE* handle) {
    std::unique_ptr<Picture> picture;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_ready.empty()) {
            return Err(E_MI_ERR_BUF_EMPTY);
        }
        picture = std::move(m_ready.front());
        m_ready.pop_front();
    }
    m_room.notify_all();
    picture->Describe(info);
    *handle = PictureStore::Get().Lend(std::move(picture));
    return MI_SUCCESS;
}

}  // namespace board
