// The video path of the board: VDEC decodes coded frames, DIVP takes the pictures by handle, and the
// display shows them on the video plane.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "BoardHarness.h"
#include "mi/BoardLink.h"
#include "mi_disp.h"
#include "mi_divp.h"
#include "mi_sys.h"
#include "mi_vdec.h"

namespace board_test {
namespace {

[[maybe_unused]] const bool kPrivateTmp = (EnterPrivateTmp(), true);

constexpr MI_S32 VdecErr(MI_ErrReason_e r) {
    return MI_DEF_ERR(E_MI_MODULE_ID_VDEC, r);
}
constexpr MI_S32 DivpErr(MI_ErrReason_e r) {
    return MI_DEF_ERR(E_MI_MODULE_ID_DIVP, r);
}
constexpr MI_S32 SysErr(MI_ErrReason_e r) {
    return MI_DEF_ERR(E_MI_MODULE_ID_SYS, r);
}

constexpr MI_SYS_ChnPort_t kVdecOut{E_MI_MODULE_ID_VDEC, 0, 0, 0};
constexpr MI_SYS_ChnPort_t kDivp{E_MI_MODULE_ID_DIVP, 0, 0, 0};
constexpr MI_SYS_ChnPort_t kDisp{E_MI_MODULE_ID_DISP, 0, 0, 0};

struct Packet {
    std::vector<uint8_t> data;
    int64_t pts = 0;
};

// Every video packet of a clip, in decoding order.
std::vector<Packet> ReadClip(const std::string& name) {
    std::vector<Packet> packets;
    AVFormatContext* format = nullptr;
    const std::string path = std::string(BOARD_CLIPS) + "/" + name;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) {
        return packets;
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) == 0) {
        packets.push_back({{packet->data, packet->data + packet->size}, packet->pts});
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return packets;
}

MI_VDEC_ChnAttr_t ChannelAttr(MI_U32 width = 320, MI_U32 height = 240) {
    return {E_MI_VDEC_CODEC_TYPE_H264, 1920 * 1080, 0, width, height, E_MI_VDEC_VIDEO_MODE_FRAME, 0, 16};
}

MI_S32 Send(const Packet& packet, bool end = false, MI_S32 timeoutMs = 30) {
    MI_VDEC_VideoStream_t stream{const_cast<uint8_t*>(packet.data.data()), MI_U32(packet.data.size()),
                                 MI_U64(packet.pts), true, end};
    return MI_VDEC_SendStream(0, &stream, timeoutMs);
}

MI_S32 SendEnd() {
    return Send(Packet{}, true);
}

class VideoPathTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WaitForBoard());
        ASSERT_EQ(MI_SYS_Init(), MI_SUCCESS);
    }
    void TearDown() override { MI_SYS_Exit(); }

    BoardProcess m_board{Idle()};

    // The video window at (x, y), as the player sets it up: scaler, display port, binding.
    static void ShowWindow(MI_U16 x, MI_U16 y, MI_U16 width, MI_U16 height) {
        MI_DIVP_ChnAttr_t divp{};
        divp.u32MaxWidth = 1920;
        divp.u32MaxHeight = 1080;
        ASSERT_EQ(MI_DIVP_CreateChn(0, &divp), MI_SUCCESS);
        ASSERT_EQ(MI_DIVP_StartChn(0), MI_SUCCESS);
        MI_DIVP_OutputPortAttr_t out{MI_U32(width / 32 * 32), MI_U32(height / 32 * 32),
                                     E_MI_SYS_PIXEL_FRAME_YUV_SEMIPLANAR_420, 0};
        ASSERT_EQ(MI_DIVP_SetOutputPortAttr(0, &out), MI_SUCCESS);
        MI_DISP_InputPortAttr_t port{{x, y, width, height}, MI_U16(out.u32Width), MI_U16(out.u32Height)};
        ASSERT_EQ(MI_DISP_SetInputPortAttr(0, 0, &port), MI_SUCCESS);
        ASSERT_EQ(MI_DISP_EnableInputPort(0, 0), MI_SUCCESS);
        ASSERT_EQ(MI_SYS_BindChnPort(&kDivp, &kDisp, 30, 30), MI_SUCCESS);
    }

    static void OpenDecoder(const MI_VDEC_ChnAttr_t& attr = ChannelAttr()) {
        const MI_VDEC_InitParam_t init{};
        ASSERT_EQ(MI_VDEC_InitDev(&init), MI_SUCCESS);
        ASSERT_EQ(MI_VDEC_CreateChn(0, &attr), MI_SUCCESS);
        ASSERT_EQ(MI_VDEC_StartChn(0), MI_SUCCESS);
        const MI_VDEC_OutputPortAttr_t out{MI_U16(attr.u32PicWidth), MI_U16(attr.u32PicHeight)};
        ASSERT_EQ(MI_VDEC_SetOutputPortAttr(0, &out), MI_SUCCESS);
    }

    // Moves every decoded picture to the scaler, as the video sink does; answers their time stamps.
    static std::vector<uint64_t> MoveReady() {
        std::vector<uint64_t> pts;
        MI_SYS_BufInfo_t info{};
        MI_SYS_BUF_HANDLE handle = 0;
        while (MI_SYS_SetChnOutputPortDepth(&kVdecOut, 2, 4) == MI_SUCCESS &&
               MI_SYS_ChnOutputPortGetBuf(&kVdecOut, &info, &handle) == MI_SUCCESS) {
            EXPECT_EQ(info.stFrameData.ePixelFormat, E_MI_SYS_PIXEL_FRAME_YUV_SEMIPLANAR_420);
            EXPECT_EQ(MI_SYS_ChnPortInjectBuf(handle, &kDivp), MI_SUCCESS);
            pts.push_back(info.u64Pts);
        }
        return pts;
    }
};

bool Near(uint32_t pixel, uint32_t expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int((pixel >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 40) {
            return false;
        }
    }
    return true;
}

TEST_F(VideoPathTest, ShowsEveryFrameInPresentationOrderWithBFrames) {
    const std::vector<Packet> packets = ReadClip("red-blue.ts");
    ASSERT_EQ(packets.size(), 50u);
    ShowWindow(100, 50, 640, 480);
    OpenDecoder();

    std::vector<uint64_t> shown;
    bool reordered = false;
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < packets.size(); ++i) {
        reordered = reordered || (i > 0 && packets[i].pts < packets[i - 1].pts);
        ASSERT_EQ(Send(packets[i]), MI_SUCCESS) << i;
        for (uint64_t pts : MoveReady()) {
            shown.push_back(pts);
        }
        if (i == 10) {
            const Picture red = Screenshot();
            ASSERT_FALSE(red.pixels.empty());
            EXPECT_TRUE(Near(red.At(420, 290), 0xFF0000)) << std::hex << red.At(420, 290);
            EXPECT_EQ(red.At(50, 50), 0u);  // outside the window
        }
    }
    EXPECT_TRUE(reordered);
    EXPECT_LT(shown.size(), packets.size());  // the decoder holds pictures back for reordering
    ASSERT_EQ(SendEnd(), MI_SUCCESS);
    for (uint64_t pts : MoveReady()) {
        shown.push_back(pts);
    }
    ASSERT_EQ(shown.size(), packets.size());
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GT(shown[i], shown[i - 1]) << i;
    }
    EXPECT_EQ(Stat("video_frames"), 50);
    // The board recorded when the last picture reached the plane, on the clock every process reads.
    const auto shownAt = std::chrono::steady_clock::time_point(
        std::chrono::nanoseconds(board::BoardLink::Get()->shared().video.shownNs.load()));
    EXPECT_GT(shownAt, start);
    EXPECT_LE(shownAt, std::chrono::steady_clock::now());
    const Picture blue = Screenshot();
    ASSERT_FALSE(blue.pixels.empty());
    EXPECT_TRUE(Near(blue.At(420, 290), 0x0000FF)) << std::hex << blue.At(420, 290);

    // The channel takes the next stream after the end of one.
    ASSERT_EQ(Send(packets[0]), MI_SUCCESS);
    ASSERT_EQ(MI_VDEC_StopChn(0), MI_SUCCESS);
    ASSERT_EQ(MI_VDEC_DestroyChn(0), MI_SUCCESS);
    ASSERT_EQ(MI_VDEC_DeInitDev(), MI_SUCCESS);
}

TEST_F(VideoPathTest, TheDecoderStallsWhenItsOutputIsFullAndDiscardsWhatIsGivenBack) {
    const std::vector<Packet> packets = ReadClip("red-blue.ts");
    ASSERT_EQ(packets.size(), 50u);
    OpenDecoder();
    size_t sent = 0;
    MI_S32 result = MI_SUCCESS;
    while (sent < packets.size() && (result = Send(packets[sent], false, 5)) == MI_SUCCESS) {
        ++sent;
    }
    EXPECT_EQ(result, VdecErr(E_MI_ERR_BUF_FULL));
    EXPECT_LT(sent, packets.size());
    MI_SYS_BufInfo_t info{};
    MI_SYS_BUF_HANDLE handle = 0;
    ASSERT_EQ(MI_SYS_ChnOutputPortGetBuf(&kVdecOut, &info, &handle), MI_SUCCESS);
    EXPECT_EQ(MI_SYS_ChnInputPortPutBuf(handle, &info, false), SysErr(E_MI_ERR_ILLEGAL_PARAM));
    ASSERT_EQ(MI_SYS_ChnOutputPortPutBuf(handle), MI_SUCCESS);
    EXPECT_EQ(MI_SYS_ChnOutputPortPutBuf(handle), SysErr(E_MI_ERR_ILLEGAL_PARAM));
    EXPECT_EQ(Send(packets[sent]), MI_SUCCESS);
    EXPECT_EQ(Stat("video_frames"), 0);

    // Stopping drops what was decoded.
    ASSERT_EQ(MI_VDEC_StopChn(0), MI_SUCCESS);
    EXPECT_EQ(Send(packets[0]), VdecErr(E_MI_ERR_NOT_PERM));
    ASSERT_EQ(MI_VDEC_StartChn(0), MI_SUCCESS);
    EXPECT_EQ(MI_SYS_ChnOutputPortGetBuf(&kVdecOut, &info, &handle), VdecErr(E_MI_ERR_BUF_EMPTY));
    ASSERT_EQ(MI_VDEC_StopChn(0), MI_SUCCESS);
    ASSERT_EQ(MI_VDEC_DestroyChn(0), MI_SUCCESS);
    ASSERT_EQ(MI_VDEC_DeInitDev(), MI_SUCCESS);
}

TEST_F(VideoPathTest, DecoderCallsFailOutOfOrderAndOnPicturesTooLarge) {
    const MI_VDEC_ChnAttr_t attr = ChannelAttr();
    const MI_VDEC_InitParam_t init{};
    EXPECT_EQ(MI_VDEC_CreateChn(0, &attr), VdecErr(E_MI_ERR_NOT_PERM));
    ASSERT_EQ(MI_VDEC_InitDev(&init), MI_SUCCESS);
    EXPECT_EQ(MI_VDEC_StartChn(0), VdecErr(E_MI_ERR_UNEXIST));
    const MI_VDEC_ChnAttr_t uhd = ChannelAttr(3840, 2160);
    EXPECT_EQ(MI_VDEC_CreateChn(0, &uhd), VdecErr(E_MI_ERR_NOT_SUPPORT));
    ASSERT_EQ(MI_VDEC_CreateChn(0, &attr), MI_SUCCESS);
    EXPECT_EQ(MI_VDEC_CreateChn(0, &attr), VdecErr(E_MI_ERR_EXIST));
    const std::vector<Packet> large = ReadClip("large.ts");
    ASSERT_FALSE(large.empty());
    EXPECT_EQ(Send(large[0]), VdecErr(E_MI_ERR_NOT_PERM));  // not started
    ASSERT_EQ(MI_VDEC_StartChn(0), MI_SUCCESS);
    EXPECT_EQ(MI_VDEC_DestroyChn(0), VdecErr(E_MI_ERR_NOT_PERM));
    EXPECT_EQ(MI_VDEC_DeInitDev(), VdecErr(E_MI_ERR_BUSY));
    Packet huge;
    huge.data.resize(attr.u32BufSize + 1);
    EXPECT_EQ(Send(huge), VdecErr(E_MI_ERR_ILLEGAL_PARAM));
    // A 2560x1440 stream is more than the decoder can hold, whatever the channel was told.
    MI_S32 result = MI_SUCCESS;
    for (const Packet& packet : large) {
        if ((result = Send(packet)) != MI_SUCCESS) {
            break;
        }
    }
    if (result == MI_SUCCESS) {
        result = SendEnd();
    }
    EXPECT_EQ(result, VdecErr(E_MI_ERR_NOT_SUPPORT));
    ASSERT_EQ(MI_VDEC_StopChn(0), MI_SUCCESS);
    ASSERT_EQ(MI_VDEC_DestroyChn(0), MI_SUCCESS);
    ASSERT_EQ(MI_VDEC_DeInitDev(), MI_SUCCESS);
    EXPECT_EQ(MI_VDEC_DeInitDev(), VdecErr(E_MI_ERR_NOT_PERM));
}

// The FFmpeg path: the player asks the scaler for a buffer, fills it as NV12 and puts it back.
TEST_F(VideoPathTest, ScalerTakesFilledBuffersByTheirStride) {
    MI_SYS_BufConf_t conf{};
    conf.eBufType = E_MI_SYS_BUFDATA_FRAME;
    conf.stFrameCfg = {100, 60, E_MI_SYS_FRAME_SCAN_MODE_PROGRESSIVE,
                       E_MI_SYS_PIXEL_FRAME_YUV_SEMIPLANAR_420};
    MI_SYS_BufInfo_t info{};
    MI_SYS_BUF_HANDLE handle = 0;
    EXPECT_EQ(MI_SYS_ChnInputPortGetBuf(&kDivp, &conf, &info, &handle, -1), DivpErr(E_MI_ERR_NOT_PERM));
    MI_DIVP_ChnAttr_t divp{};
    divp.u32MaxWidth = 1920;
    divp.u32MaxHeight = 1080;
    ASSERT_EQ(MI_DIVP_CreateChn(0, &divp), MI_SUCCESS);
    MI_DIVP_OutputPortAttr_t out{1280, 720, E_MI_SYS_PIXEL_FRAME_YUV_SEMIPLANAR_420, 0};
    EXPECT_EQ(MI_DIVP_SetOutputPortAttr(0, &out),
              DivpErr(E_MI_ERR_ILLEGAL_PARAM));  // 720 is no multiple of 32
    ASSERT_EQ(MI_DIVP_DestroyChn(0), MI_SUCCESS);
    ShowWindow(0, 0, 1280, 720);

    ASSERT_EQ(MI_SYS_ChnInputPortGetBuf(&kDivp, &conf, &info, &handle, -1), MI_SUCCESS);
    ASSERT_GT(info.stFrameData.u32Stride[0], 100u);  // rows are padded: a copy must follow the stride
    for (int y = 0; y < 60; ++y) {
        memset(static_cast<uint8_t*>(info.stFrameData.pVirAddr[0]) + y * info.stFrameData.u32Stride[0], 81,
               100);
    }
    for (int y = 0; y < 30; ++y) {
        auto* row = static_cast<uint8_t*>(info.stFrameData.pVirAddr[1]) + y * info.stFrameData.u32Stride[1];
        for (int x = 0; x < 100; x += 2) {
            row[x] = 90;  // U, then V: red
            row[x + 1] = 240;
        }
    }
    ASSERT_EQ(MI_SYS_ChnInputPortPutBuf(handle, &info, false), MI_SUCCESS);
    EXPECT_EQ(Stat("video_frames"), 1);
    const Picture red = Screenshot();
    ASSERT_FALSE(red.pixels.empty());
    EXPECT_TRUE(Near(red.At(640, 360), 0xFF0000)) << std::hex << red.At(640, 360);
    EXPECT_TRUE(Near(red.At(1279, 719), 0xFF0000)) << std::hex << red.At(1279, 719);

    ASSERT_EQ(MI_SYS_ChnInputPortGetBuf(&kDivp, &conf, &info, &handle, -1), MI_SUCCESS);
    ASSERT_EQ(MI_SYS_ChnInputPortPutBuf(handle, &info, true), MI_SUCCESS);  // dropped: not shown
    EXPECT_EQ(MI_SYS_ChnInputPortPutBuf(handle, &info, false), SysErr(E_MI_ERR_ILLEGAL_PARAM));
    EXPECT_EQ(Stat("video_frames"), 1);
    conf.stFrameCfg.u16Width = 2048;
    EXPECT_EQ(MI_SYS_ChnInputPortGetBuf(&kDivp, &conf, &info, &handle, -1), DivpErr(E_MI_ERR_ILLEGAL_PARAM));
    EXPECT_EQ(MI_SYS_BindChnPort(&kDivp, &kDisp, 30, 30), SysErr(E_MI_ERR_EXIST));
    ASSERT_EQ(MI_SYS_UnBindChnPort(&kDivp, &kDisp), MI_SUCCESS);
    EXPECT_EQ(MI_SYS_UnBindChnPort(&kDivp, &kDisp), SysErr(E_MI_ERR_UNEXIST));
    EXPECT_EQ(MI_DIVP_DestroyChn(0), DivpErr(E_MI_ERR_BUSY));
    ASSERT_EQ(MI_DIVP_StopChn(0), MI_SUCCESS);
    ASSERT_EQ(MI_DIVP_DestroyChn(0), MI_SUCCESS);
    ASSERT_EQ(MI_DISP_DisableInputPort(0, 0), MI_SUCCESS);
}

}  // namespace
}  // namespace board_test
