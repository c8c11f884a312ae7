#include "ssd20x/VideoSink.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "mi_disp.h"
#include "mi_divp.h"
#include "mi_sys.h"
#include "ssd20x/SSDOutput.h"
#include "ssd20x/VdecOutput.h"

VELTO_LOG_MODULE("mmplat")

namespace {

constexpr MI_SYS_ChnPort_t kDivpIn{E_MI_MODULE_ID_DIVP, 0, 0, 0};

// Copies a picture into a scaler buffer as NV12, by the lines' real sizes on both sides, converting with
// `converter`: one serves every picture of the stream, and a change of size or format makes another.
bool CopyAsNV12(const AVFrame& picture, MI_SYS_FrameData_t& out, SwsPtr& converter) {
    const int width = picture.width;
    const int height = picture.height;
    // The buffer was asked for by the picture's sides as 16-bit fields: a picture beyond them is larger.
    if (width <= 0 || height <= 0 || width > out.u16Width || height > out.u16Height) {
        VLOG_ERR("A picture of %dx%d does not fit the scaler's buffer of %ux%u\n", width, height,
                 unsigned(out.u16Width), unsigned(out.u16Height));
        return false;
    }
    auto* luma = static_cast<uint8_t*>(out.pVirAddr[0]);
    auto* chroma = static_cast<uint8_t*>(out.pVirAddr[1]);
    if (picture.format == AV_PIX_FMT_NV12) {
        for (int y = 0; y < height; ++y) {
            memcpy(luma + size_t(y) * out.u32Stride[0], picture.data[0] + size_t(y) * picture.linesize[0],
                   size_t(width));
        }
        for (int y = 0; y < height / 2; ++y) {
            memcpy(chroma + size_t(y) * out.u32Stride[1], picture.data[1] + size_t(y) * picture.linesize[1],
                   size_t(width));
        }
        return true;
    }
    converter.reset(sws_getCachedContext(converter.release(), width, height, AVPixelFormat(picture.format),
                                         width, height, AV_PIX_FMT_NV12, SWS_POINT, nullptr, nullptr,
                                         nullptr));
    if (!converter) {
        return false;
    }
    uint8_t* const planes[] = {luma, chroma};
    const int strides[] = {int(out.u32Stride[0]), int(out.u32Stride[1])};
    sws_scale(converter.get(), picture.data, picture.linesize, 0, height, planes, strides);
    return true;
}

}  // namespace

VideoSink::VideoSink(int32_t x, int32_t y, int32_t width, int32_t height)
    : m_pictureWidth(width), m_pictureHeight(height), m_use_mi(getenv("USE_FFMPEG_DECODER") == nullptr) {
    PlaneWindow window;
    m_ready = ClipToPlane(x, y, width, height, window) && SSD_VOUT_Init(window);
    if (!m_ready) {
        VLOG_ERR("No video output for the window (%d,%d,%d,%d)\n", x, y, width, height);
    }
}

VideoSink::~VideoSink() {
    if (m_ready) {
        SSD_VOUT_Deinit();
    }
}

bool VideoSink::SetWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The picture keeps its shape in any window, with black bars beside or above it.
    FitPicture(m_pictureWidth, m_pictureHeight, x, y, width, height);
    PlaneWindow window;
    const bool onPanel = ClipToPlane(x, y, width, height, window);
    if (!m_ready) {
        // The stream's own size left no window; this one may.
        m_ready = onPanel && SSD_VOUT_Init(window);
        return true;
    }
    if (!onPanel) {
        if (!m_hidden) {
            MI_DISP_DisableInputPort(0, 0);
            m_hidden = true;
        }
        return true;
    }
    MI_DIVP_ChnAttr_t divp{};
    divp.u32MaxWidth = 1920;
    divp.u32MaxHeight = 1080;
    MI_DIVP_SetChnAttr(0, &divp);
    const MI_DIVP_OutputPortAttr_t out{RoundDown32(window.width), RoundDown32(window.height),
                                       E_MI_SYS_PIXEL_FRAME_YUV_SEMIPLANAR_420, 0};
    MI_DIVP_SetOutputPortAttr(0, &out);
    MI_DISP_InputPortAttr_t port{};
    port.stDispWin = {window.x, window.y, window.width, window.height};
    port.u16SrcWidth = uint16_t(RoundDown32(window.width));
    port.u16SrcHeight = uint16_t(RoundDown32(window.height));
    MI_DISP_SetInputPortAttr(0, 0, &port);
    if (m_hidden) {
        MI_DISP_EnableInputPort(0, 0);
        m_hidden = false;
    }
    return true;
}

bool VideoSink::Output(MMFrame* frame) {
    VLOG_INF("Output %s frame: type:%d, PTS:%lld, DUR:%lld\n", frame->GetName(), int(frame->GetKind()),
             (long long)frame->GetPTS(), (long long)frame->GetDuration());
    if (!frame->IsVideo()) {
        return false;  // still the caller's
    }
    const MMFramePtr owned(frame);  // the sink's from here, whatever becomes of its picture
    if (m_use_mi) {
        // The token stands for the next picture in the decoder's output, whatever its time stamp.
        m_showed = VdecOutput::Get().Show();
        owned->MarkShown();
        return true;
    }
    m_showed = OutputPicture(*owned);
    return true;
}

bool VideoSink::ShowOwed() {
    if (Owes()) {
        m_showed = VdecOutput::Get().Show();
    }
    return m_showed;
}

void VideoSink::ForgoOwed() {
    if (m_use_mi) {
        VdecOutput::Get().Discard();
    }
}

bool VideoSink::OutputPicture(const MMFrame& frame) {
    const AVFrame* picture = frame.GetAVFrame();
    if (picture == nullptr) {
        VLOG_ERR("avframe error ! drop it!\n");
        return false;
    }
    if (picture->data[0] == nullptr || picture->data[1] == nullptr) {
        VLOG_ERR("error avframe %p ! drop it\n", static_cast<const void*>(picture));
        return false;
    }
    MI_SYS_BufConf_t conf{};
    conf.eBufType = E_MI_SYS_BUFDATA_FRAME;
    conf.stFrameCfg = {uint16_t(picture->width), uint16_t(picture->height),
                       E_MI_SYS_FRAME_SCAN_MODE_PROGRESSIVE, E_MI_SYS_PIXEL_FRAME_YUV_SEMIPLANAR_420};
    MI_SYS_BufInfo_t info{};
    MI_SYS_BUF_HANDLE handle = 0;
    if (MI_SYS_ChnInputPortGetBuf(&kDivpIn, &conf, &info, &handle, -1) == MI_SUCCESS) {
        info.bEndOfStream = false;
        info.stFrameData.eTileMode = 0;
        info.stFrameData.eCompressMode = 0;
        info.stFrameData.eFieldType = 0;
        const bool copied = CopyAsNV12(*picture, info.stFrameData, m_converter);
        return MI_SYS_ChnInputPortPutBuf(handle, &info, !copied) == MI_SUCCESS && copied;
    }
    return false;
}
