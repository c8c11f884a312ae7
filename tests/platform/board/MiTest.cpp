// MI in software: the calls check their order and arguments as the chip's would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "BoardHarness.h"
#include "mi/BoardLink.h"
#include "mi_disp.h"
#include "mi_gfx.h"
#include "mi_panel.h"
#include "support/Wait.h"

namespace board_test {
namespace {

constexpr MI_S32 DispErr(MI_ErrReason_e r) {
    return MI_DEF_ERR(E_MI_MODULE_ID_DISP, r);
}
constexpr MI_S32 GfxErr(MI_ErrReason_e r) {
    return MI_DEF_ERR(E_MI_MODULE_ID_GFX, r);
}
constexpr MI_S32 PanelErr(MI_ErrReason_e r) {
    return MI_DEF_ERR(E_MI_MODULE_ID_PANEL, r);
}

class MiTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(WaitForBoard()); }

    BoardProcess m_board{Idle()};
};

// A 64x32 ARGB surface at the start of video memory.
MI_GFX_Surface_t Surface(MI_PHY offset = 0, MI_U32 width = 64, MI_U32 height = 32) {
    return {board::kVideoMemoryPhysical + offset, E_MI_GFX_FMT_ARGB8888, width, height, width * 4};
}

uint32_t Pixel(const MI_GFX_Surface_t& s, int x, int y) {
    uint32_t value = 0;
    const uint8_t* base = board::BoardLink::Get()->videoMemory() + (s.phyAddr - board::kVideoMemoryPhysical);
    memcpy(&value, base + size_t(y) * s.u32Stride + size_t(x) * 4, 4);
    return value;
}

TEST(MiWithoutBoard, RefusesToOpen) {
    EXPECT_EQ(MI_GFX_Open(), GfxErr(E_MI_ERR_SYS_NOTREADY));
    MI_DISP_PubAttr_t attr{};
    EXPECT_EQ(MI_DISP_GetPubAttr(0, &attr), DispErr(E_MI_ERR_SYS_NOTREADY));
}

TEST_F(MiTest, GfxFillsAndBlitsOnlyInsideVideoMemory) {
    MI_U16 fence = 0;
    const MI_GFX_Surface_t dst = Surface();
    const MI_GFX_Rect_t all{0, 0, 64, 32};
    EXPECT_EQ(MI_GFX_QuickFill(&dst, &all, 0x80102030, &fence), GfxErr(E_MI_ERR_SYS_NOTREADY));
    ASSERT_EQ(MI_GFX_Open(), MI_SUCCESS);
    ASSERT_EQ(MI_GFX_QuickFill(&dst, &all, 0x80102030, &fence), MI_SUCCESS);
    EXPECT_EQ(MI_GFX_WaitAllDone(false, fence), MI_SUCCESS);
    EXPECT_EQ(Pixel(dst, 63, 31), 0x80102030u);
    // A rectangle of an odd width inside it: every pixel of it, and none beside it.
    const MI_GFX_Rect_t inner{5, 3, 37, 4};
    ASSERT_EQ(MI_GFX_QuickFill(&dst, &inner, 0x11223344, &fence), MI_SUCCESS);
    for (int y = 2; y <= 7; ++y) {
        for (int x = 4; x <= 42; ++x) {
            const bool inside = x >= 5 && x < 42 && y >= 3 && y < 7;
            ASSERT_EQ(Pixel(dst, x, y), inside ? 0x11223344u : 0x80102030u) << x << "," << y;
        }
    }
    ASSERT_EQ(MI_GFX_QuickFill(&dst, &all, 0x80102030, &fence), MI_SUCCESS);

    const MI_GFX_Surface_t src = Surface(64 * 1024);
    const MI_GFX_Rect_t corner{0, 0, 8, 8};
    ASSERT_EQ(MI_GFX_QuickFill(&src, &corner, 0xFF00FF00, &fence), MI_SUCCESS);
    MI_GFX_Opt_t copy{};
    copy.stClipRect = {10, 20, 4, 4};  // only a quarter of the destination rectangle
    const MI_GFX_Rect_t to{10, 20, 8, 8};
    ASSERT_EQ(MI_GFX_BitBlit(&src, &corner, &dst, &to, &copy, &fence), MI_SUCCESS);
    EXPECT_EQ(Pixel(dst, 13, 23), 0xFF00FF00u);
    EXPECT_EQ(Pixel(dst, 14, 23), 0x80102030u);
    EXPECT_EQ(Stat("fills"), 4);
    EXPECT_EQ(Stat("blits"), 1);

    struct {
        const char* what;
        MI_GFX_Surface_t surface;
        MI_GFX_Rect_t rect;
    } const kRefused[] = {
        {"below video memory", {board::kVideoMemoryPhysical - 4096, E_MI_GFX_FMT_ARGB8888, 64, 32, 256}, all},
        {"past its end", Surface(board::kVideoMemorySize - 1024), all},
        {"a rectangle outside the surface", dst, {60, 0, 8, 8}},
        {"a negative position", dst, {-1, 0, 8, 8}},
        {"a pitch below the width", {board::kVideoMemoryPhysical, E_MI_GFX_FMT_ARGB8888, 64, 32, 128}, all},
    };
    for (const auto& c : kRefused) {
        EXPECT_EQ(MI_GFX_QuickFill(&c.surface, &c.rect, 0, &fence), GfxErr(E_MI_ERR_ILLEGAL_PARAM)) << c.what;
        EXPECT_EQ(MI_GFX_BitBlit(&src, &corner, &c.surface, &c.rect, &copy, &fence),
                  GfxErr(E_MI_ERR_ILLEGAL_PARAM))
            << c.what;
    }
    MI_GFX_Opt_t blend = copy;
    blend.eBlendFlags = 1;
    EXPECT_EQ(MI_GFX_BitBlit(&src, &corner, &dst, &to, &blend, &fence), GfxErr(E_MI_ERR_NOT_SUPPORT));
    MI_GFX_Surface_t rgb565 = src;
    rgb565.eColorFmt = E_MI_GFX_FMT_RGB565;
    EXPECT_EQ(MI_GFX_BitBlit(&rgb565, &corner, &dst, &to, &copy, &fence), GfxErr(E_MI_ERR_NOT_SUPPORT));
    EXPECT_EQ(MI_GFX_WaitAllDone(false, MI_U16(fence + 1)), GfxErr(E_MI_ERR_ILLEGAL_PARAM));
    EXPECT_EQ(Stat("fills"), 4);
    EXPECT_EQ(MI_GFX_Close(), MI_SUCCESS);
    EXPECT_EQ(MI_GFX_Close(), GfxErr(E_MI_ERR_SYS_NOTREADY));
}

TEST_F(MiTest, DisplayCallsFailOutOfOrder) {
    // The board starts as the platform leaves it: device enabled, layer bound and enabled, 1280x720.
    MI_DISP_PubAttr_t attr{};
    ASSERT_EQ(MI_DISP_GetPubAttr(0, &attr), MI_SUCCESS);
    EXPECT_EQ(attr.stSyncInfo.u16Hact, 1280);
    EXPECT_EQ(MI_DISP_GetPubAttr(1, &attr), DispErr(E_MI_ERR_INVALID_DEVID));
    EXPECT_EQ(MI_DISP_Disable(0), DispErr(E_MI_ERR_SYS_NOTREADY));  // MI SYS is not open yet
    EXPECT_EQ(MI_PANEL_Init(E_MI_PNL_LINK_TTL), PanelErr(E_MI_ERR_SYS_NOTREADY));
    ASSERT_EQ(MI_SYS_Init(), MI_SUCCESS);
    EXPECT_EQ(MI_DISP_Disable(0), DispErr(E_MI_ERR_BUSY));
    EXPECT_EQ(MI_DISP_UnBindVideoLayer(0, 0), DispErr(E_MI_ERR_BUSY));
    EXPECT_EQ(MI_DISP_EnableInputPort(0, 0), DispErr(E_MI_ERR_NOT_PERM));  // no attributes yet

    MI_DISP_InputPortAttr_t port{};
    port.stDispWin = {1200, 0, 100, 100};  // reaches past the panel
    port.u16SrcWidth = port.u16SrcHeight = 96;
    EXPECT_EQ(MI_DISP_SetInputPortAttr(0, 0, &port), DispErr(E_MI_ERR_ILLEGAL_PARAM));
    port.stDispWin = {0, 0, 640, 360};
    ASSERT_EQ(MI_DISP_SetInputPortAttr(0, 0, &port), MI_SUCCESS);
    ASSERT_EQ(MI_DISP_EnableInputPort(0, 0), MI_SUCCESS);
    EXPECT_EQ(MI_DISP_DisableVideoLayer(0), DispErr(E_MI_ERR_BUSY));
    ASSERT_EQ(MI_DISP_DisableInputPort(0, 0), MI_SUCCESS);
    ASSERT_EQ(MI_DISP_DisableVideoLayer(0), MI_SUCCESS);
    EXPECT_EQ(MI_DISP_EnableInputPort(0, 0), DispErr(E_MI_ERR_NOT_PERM));
    ASSERT_EQ(MI_DISP_UnBindVideoLayer(0, 0), MI_SUCCESS);
    EXPECT_EQ(MI_DISP_EnableVideoLayer(0), DispErr(E_MI_ERR_NOT_PERM));
    ASSERT_EQ(MI_DISP_Disable(0), MI_SUCCESS);
    EXPECT_EQ(MI_DISP_BindVideoLayer(0, 0), DispErr(E_MI_ERR_NOT_PERM));
    EXPECT_EQ(MI_SYS_Exit(), MI_SUCCESS);
}

// The platform agent's panel bring-up for a 1024x600 panel, as it calls it.
TEST_F(MiTest, PanelBringUpSetsThePanelSize) {
    MI_PANEL_ParamConfig_t panel{};
    strcpy(panel.szPanelName, "SAT070JHH_1024x600_60");
    panel.eLinkType = E_MI_PNL_LINK_TTL;
    panel.u16Width = 1024;
    panel.u16Height = 600;
    EXPECT_EQ(MI_PANEL_SetPanelParam(&panel), PanelErr(E_MI_ERR_SYS_NOTREADY));

    MI_DISP_PubAttr_t attr{};
    attr.u32BgColor = 0x800080;
    attr.eIntfType = E_MI_DISP_INTF_TTL;
    attr.eIntfSync = E_MI_DISP_OUTPUT_USER;
    attr.stSyncInfo = {600, 23, 2, 1024, 160, 90, 0, 0, 0, 70, 10, 59};
    ASSERT_EQ(MI_SYS_Init(), MI_SUCCESS);
    ASSERT_EQ(MI_DISP_SetPubAttr(0, &attr), MI_SUCCESS);
    ASSERT_EQ(MI_DISP_Enable(0), MI_SUCCESS);
    ASSERT_EQ(MI_DISP_BindVideoLayer(0, 0), MI_SUCCESS);
    ASSERT_EQ(MI_DISP_EnableVideoLayer(0), MI_SUCCESS);
    ASSERT_EQ(MI_PANEL_Init(E_MI_PNL_LINK_TTL), MI_SUCCESS);
    ASSERT_EQ(MI_PANEL_SetPanelParam(&panel), MI_SUCCESS);
    MI_PANEL_MipiDsiConfig_t dsi{};
    EXPECT_EQ(MI_PANEL_SetMipiDsiConfig(&dsi), PanelErr(E_MI_ERR_NOT_PERM));
    panel.u16Width = 1280;
    EXPECT_EQ(MI_PANEL_SetPanelParam(&panel), PanelErr(E_MI_ERR_ILLEGAL_PARAM));

    const Picture picture = Screenshot();
    EXPECT_EQ(picture.width, 1024);
    EXPECT_EQ(picture.height, 600);
    ASSERT_FALSE(picture.pixels.empty());
    EXPECT_EQ(picture.At(500, 300), 0x800080u);  // the background, with nothing above it
    attr.stSyncInfo.u16Hact = 0;
    EXPECT_EQ(MI_DISP_SetPubAttr(0, &attr), DispErr(E_MI_ERR_ILLEGAL_PARAM));
    EXPECT_EQ(MI_PANEL_DeInit(), MI_SUCCESS);
    EXPECT_EQ(MI_SYS_Exit(), MI_SUCCESS);
    EXPECT_EQ(MI_SYS_Exit(), MI_DEF_ERR(E_MI_MODULE_ID_SYS, E_MI_ERR_SYS_NOTREADY));
}

// What a process allocated goes back to the board when it dies.
TEST_F(MiTest, VideoMemoryOfADeadProcessIsFreed) {
    const auto allocate = [] {
        board::Request request{};
        request.op = board::Op::Allocate;
        request.a[0] = int32_t(board::kVideoMemorySize - (1 << 20));
        board::Reply reply{};
        return board::BoardLink::Get()->Call(request, &reply) && reply.status == 0;
    };
    const pid_t child = fork();
    if (child == 0) {
        _exit(allocate() ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(allocate());
    EXPECT_FALSE(allocate());  // held by this process now
}

int32_t Sound(board::Op op, int32_t rate = 0, int32_t channels = 0) {
    board::Request request{};
    request.op = op;
    request.a[0] = rate;
    request.a[1] = channels;
    board::Reply reply{};
    return board::BoardLink::Get()->Call(request, &reply) ? reply.status : -EPIPE;
}

// The sound output takes what is written at the sample rate, never faster, and belongs to one process.
TEST_F(MiTest, SoundIsTakenAtItsRateByOneProcessAtATime) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(Sound(board::Op::SoundStart, 8000, 1) == 0 ? 0 : 1);  // and dies holding it
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);

    const auto start = std::chrono::steady_clock::now();
    // The board frees the output once it has seen the child's connection close.
    ASSERT_TRUE(test::WaitFor([] { return Sound(board::Op::SoundStart, 8000, 2) == 0; }));
    board::SoundState& sound = board::BoardLink::Get()->shared().sound;
    EXPECT_EQ(sound.played.load(), 0u);
    sound.written = 1600;  // 100 ms of stereo
    ASSERT_TRUE(test::WaitFor([&] { return Stat("audio_samples") == 800; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(sound.played.load(), 1600u);
    EXPECT_EQ(Sound(board::Op::SoundStart, 0, 2), -EINVAL);
    EXPECT_EQ(Sound(board::Op::SoundStop), -EPERM);  // the failed start closed it
    EXPECT_EQ(Sound(board::Op::SoundStart, 48000, 2), 0);
    EXPECT_EQ(Sound(board::Op::SoundStop), 0);
}

}  // namespace
}  // namespace board_test
