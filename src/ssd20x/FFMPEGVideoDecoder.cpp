#include "ssd20x/FFMPEGVideoDecoder.h"

#include <algorithm>

#include "base/Log.h"
#include "device/VideoPlaneMapper.h"
#include "ssd20x/SSDOutput.h"

VELTO_LOG_MODULE("mmplat")

namespace {

constexpr int64_t kLongestWaitMs = 100;  // a frame at 10 pictures a second

const AVCodec* FindDecoder(int32_t codecId) {
    const char* name = codecId == AV_CODEC_ID_H264   ? "ssh264"
                       : codecId == AV_CODEC_ID_HEVC ? "sshevc"
                                                     : nullptr;
    if (name == nullptr) {
        return nullptr;
    }
    const AVCodec* codec = avcodec_find_decoder_by_name(name);
    return codec != nullptr ? codec : avcodec_find_decoder(AVCodecID(codecId));
}

}  // namespace

FFMPEGVideoDecoder::FFMPEGVideoDecoder(const MMVideoCodec& codec) : m_name(codec.codecName) {
    const AVCodec* decoder = FindDecoder(codec.codecId);
    if (decoder == nullptr || codec.codecpar == nullptr) {
        VLOG_ERR("find decoder fail!!\n");
        return;
    }
    const VideoPlaneMapper& plane = VideoPlaneMapper::Instance();
    const int32_t maxWidth = int32_t(RoundDown32(uint32_t(plane.GetVideoWidth())));
    const int32_t maxHeight = int32_t(RoundDown32(uint32_t(plane.GetVideoHeight())));
    const int32_t width = codec.width < maxWidth ? int32_t(RoundDown32(uint32_t(codec.width))) : maxWidth;
    const int32_t height =
        codec.height < maxHeight ? int32_t(RoundDown32(uint32_t(codec.height))) : maxHeight;
    m_context.reset(avcodec_alloc_context3(decoder));
    if (!m_context) {
        return;
    }
    VLOG_OUT("Init VDEC output w[%d] h[%d]\n", width, height);
    avcodec_parameters_to_context(m_context.get(), codec.codecpar);
    if (avcodec_open2(m_context.get(), decoder, nullptr) < 0) {
        VLOG_ERR("find decoder fail!!\n");
        m_context.reset();
    }
}

bool FFMPEGVideoDecoder::DecodeSample(MMSample* sample, MMFrame*& frame) {
    frame = nullptr;
    if (!m_context) {
        return false;
    }
    if (sample->IsEOS()) {
        frame = CreateEOSFrame();
        return true;
    }
    if (sample->GetStreamType() != StreamType::Video) {
        return false;
    }
    const int64_t pts = ToMs(sample->GetPTS());
    const int64_t dts = ToMs(sample->GetDTS());
    const int64_t duration = ToMs(sample->GetDuration());
    frame = CreateMediaFrame(StreamType::Video, dts, duration);
    VLOG_INF("Decode %s sample: PTS(%lld), DTS(%lld), DUR(%lld)\n", "video", (long long)pts, (long long)dts,
             (long long)duration);
    avcodec_send_packet(m_context.get(), sample->GetPacket());
    AvFramePtr picture(av_frame_alloc());
    int received = avcodec_receive_frame(m_context.get(), picture.get());
    if (received == AVERROR(EAGAIN)) {
        VLOG_DBG("cann't fetch a frame, try next again! \n");
        return true;
    }
    for (int attempt = 0; received < 0 && attempt < 2; ++attempt) {
        VLOG_DBG("receive fail !! try nex packet\n");
        // The duration is the stream's, as the content gives it: no longer than a slow frame's.
        m_sleeper.Sleep(int(std::clamp<int64_t>(duration, 0, kLongestWaitMs)));
        received = avcodec_receive_frame(m_context.get(), picture.get());
    }
    if (received < 0) {
        VLOG_OUT("receive error !!!\n");
        return true;
    }
    VLOG_INF("Decoder ok !frame is %p,w is %d ,h is %d\n", static_cast<void*>(picture.get()), picture->width,
             picture->height);
    frame->SetAVFrame(picture.release());
    return true;
}
