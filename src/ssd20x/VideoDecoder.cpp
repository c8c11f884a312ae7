#include "ssd20x/VideoDecoder.h"

#include <algorithm>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include "base/Log.h"
#include "mi_vdec.h"
#include "ssd20x/SSDOutput.h"
#include "ssd20x/VdecOutput.h"

VELTO_LOG_MODULE("mmplat")

namespace {

constexpr MI_VDEC_CHN kVdecChn = 0;
constexpr MI_S32 kSendTimeoutMs = 30;

}  // namespace

VideoDecoder::VideoDecoder(const MMVideoCodec& codec)
    : m_name(codec.codecName), m_decodable(codec.codecId == AV_CODEC_ID_H264) {
    if (!m_decodable) {
        VLOG_ERR("The video decoder takes no %s\n", m_name.c_str());
    }
    SSD_VDEC_Init(uint16_t(codec.width), uint16_t(codec.height));
    VdecOutput::Get().Reset();
}

VideoDecoder::~VideoDecoder() {
    SSD_VDEC_Deinit();
    VdecOutput::Get().Reset();
}

bool VideoDecoder::DecodeSample(MMSample* sample, MMFrame*& frame) {
    frame = nullptr;
    if (sample->IsEOS()) {
        // The end of the stream lets out the pictures the decoder holds back for reordering.
        const MI_VDEC_VideoStream_t end{nullptr, 0, 0, true, true};
        MI_VDEC_SendStream(kVdecChn, &end, kSendTimeoutMs);
        frame = CreateEOSFrame();
        return true;
    }
    if (sample->GetStreamType() != StreamType::Video) {
        return false;
    }
    const int64_t pts = ToMs(sample->GetPTS());
    const int64_t dts = ToMs(sample->GetDTS());
    const int64_t duration = ToMs(sample->GetDuration());
    if (m_reorderDelay < 0) {
        m_reorderDelay = std::max<int64_t>(0, pts - dts);
    }
    VLOG_INF("Decode %s sample: PTS(%lld), DTS(%lld), DUR(%lld)\n", "video", (long long)pts, (long long)dts,
             (long long)duration);
    MI_VDEC_VideoStream_t stream{const_cast<uint8_t*>(sample->GetData()), MI_U32(sample->GetSize()),
                                 MI_U64(pts), true, false};
    if (!m_decodable || MI_VDEC_SendStream(kVdecChn, &stream, kSendTimeoutMs) != MI_SUCCESS) {
        VLOG_ERR("[%s %d]MI_VDEC_SendStream failed!\n", "DecodeSample", __LINE__);
        frame = CreateDummyFrame(StreamType::Video, dts + m_reorderDelay, duration, true, false);
        return false;
    }
    frame = CreateMediaFrame(StreamType::Video, dts + m_reorderDelay, duration);
    // A token dropped or flushed on its way takes its picture with it.
    frame->SetOnPictureLost([] { VdecOutput::Get().Discard(); });
    return true;
}
