#include "ssd20x/SSDOutput.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "base/Log.h"
#include "mi_ao.h"
#include "mi_disp.h"
#include "mi_divp.h"
#include "mi_sys.h"
#include "mi_vdec.h"

VELTO_LOG_MODULE("mmplat")

namespace {

constexpr MI_AUDIO_DEV kAoDev = 0;
constexpr MI_AO_CHN kAoChn = 0;
constexpr MI_DIVP_CHN kDivpChn = 0;
constexpr MI_DISP_DEV kDispDev = 0;
constexpr MI_DISP_LAYER kLayer = 0;
constexpr MI_DISP_INPUTPORT kPort = 0;
constexpr MI_VDEC_CHN kVdecChn = 0;
constexpr MI_SYS_ChnPort_t kDivpOut{E_MI_MODULE_ID_DIVP, 0, 0, 0};
constexpr MI_SYS_ChnPort_t kDispIn{E_MI_MODULE_ID_DISP, 0, 0, 0};

bool Check(MI_S32 result, const char* function, int line) {
    if (result != MI_SUCCESS) {
        VLOG_OUT("[%s %d]exec function failed\n", function, line);
        return false;
    }
    VLOG_OUT("(%s %d)exec function pass\n", function, line);
    return true;
}

#define SSD_GUARD(call)                           \
    do {                                          \
        if (!Check((call), __func__, __LINE__)) { \
            return false;                         \
        }                                         \
    } while (0)

// The scaler's output comes in multiples of this; a window narrower has no output at all.
constexpr int64_t kMinPlaneSide = 32;

// Runs the undo steps of a set-up that ends half-way, last first; a set-up that ends well dismisses them.
class SetupUndo {
public:
    ~SetupUndo() {
        for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
            (*step)();
        }
    }
    void Add(std::function<void()> step) { m_steps.push_back(std::move(step)); }
    void Dismiss() { m_steps.clear(); }

private:
    std::vector<std::function<void()>> m_steps;
};

MI_DIVP_ChnAttr_t DivpAttr() {
    MI_DIVP_ChnAttr_t attr{};
    attr.u32MaxWidth = 1920;
    attr.u32MaxHeight = 1080;
    return attr;
}

}  // namespace

bool SSD_AOUT_Init() {
    MI_AUDIO_Attr_t attr{};
    attr.eSamplerate = E_MI_AUDIO_SAMPLE_RATE_48000;
    attr.eBitwidth = E_MI_AUDIO_BIT_WIDTH_16;
    attr.eWorkmode = E_MI_AUDIO_MODE_I2S_MASTER;
    attr.u32ChnCnt = 1;
    attr.eSoundmode = attr.u32ChnCnt == 2 ? E_MI_AUDIO_SOUND_MODE_STEREO : E_MI_AUDIO_SOUND_MODE_MONO;
    attr.u32FrmNum = 6;
    attr.u32PtNumPerFrm = 1024;
    attr.u32CodecChnCnt = 0;
    MI_AUDIO_Attr_t readBack{};
    SSD_GUARD(MI_AO_SetPubAttr(kAoDev, &attr));
    SSD_GUARD(MI_AO_GetPubAttr(kAoDev, &readBack));
    SSD_GUARD(MI_AO_Enable(kAoDev));
    SSD_GUARD(MI_AO_EnableChn(kAoDev, kAoChn));
    MI_S32 volume = 0;
    MI_BOOL muted = false;
    MI_AO_GetVolume(kAoDev, &volume);
    MI_AO_GetMute(kAoDev, &muted);
    VLOG_OUT("MI Init Audio volume is %d, muted is %d\n", volume, muted);
    if (volume != 0) {
        return true;
    }
    SSD_GUARD(MI_AO_SetVolume(kAoDev, -10));
    MI_AO_SetMute(kAoDev, false);
    return true;
}

bool SSD_AOUT_Deinit() {
    SSD_GUARD(MI_AO_DisableChn(kAoDev, kAoChn));
    SSD_GUARD(MI_AO_Disable(kAoDev));
    return true;
}

bool ClipToPanel(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t panelWidth,
                 uint32_t panelHeight, PlaneWindow& out) {
    // In 64 bits: an edge of int32 values may lie beyond int32.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + std::max<int32_t>(width, 0), panelWidth);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + std::max<int32_t>(height, 0), panelHeight);
    if (right - left < kMinPlaneSide || bottom - top < kMinPlaneSide) {
        return false;
    }
    out = {uint16_t(left), uint16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
    return true;
}

void FitPicture(int32_t pictureWidth, int32_t pictureHeight, int32_t& x, int32_t& y, int32_t& width,
                int32_t& height) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || width <= 0 || height <= 0) {
        return;
    }
    // In 64 bits: the products of int32 sides may lie beyond int32.
    const int64_t wide = int64_t{width} * pictureHeight;
    const int64_t tall = int64_t{height} * pictureWidth;
    if (wide > tall) {
        const auto fitted = static_cast<int32_t>(tall / pictureHeight);
        x = static_cast<int32_t>(x + (int64_t{width} - fitted) / 2);
        width = fitted;
    } else if (tall > wide) {
        const auto fitted = static_cast<int32_t>(wide / pictureWidth);
        y = static_cast<int32_t>(y + (int64_t{height} - fitted) / 2);
        height = fitted;
    }
}

bool ClipToPlane(int32_t x, int32_t y, int32_t width, int32_t height, PlaneWindow& out) {
    MI_DISP_PubAttr_t attr{};
    uint32_t panelWidth = 0;
    uint32_t panelHeight = 0;
    if (MI_DISP_GetPubAttr(kDispDev, &attr) == MI_SUCCESS) {
        switch (attr.eIntfSync) {
            case E_MI_DISP_OUTPUT_720P60:
                panelWidth = 1280;
                panelHeight = 720;
                break;
            case E_MI_DISP_OUTPUT_1080P60:
                panelWidth = 1920;
                panelHeight = 1080;
                break;
            default:
                panelWidth = attr.stSyncInfo.u16Hact;
                panelHeight = attr.stSyncInfo.u16Vact;
                break;
        }
    }
    if (!ClipToPanel(x, y, width, height, panelWidth, panelHeight, out)) {
        VLOG_ERR("The video window (%d,%d,%d,%d) leaves too little on the %ux%u panel\n", x, y, width, height,
                 panelWidth, panelHeight);
        return false;
    }
    return true;
}

bool SSD_VOUT_Init(const PlaneWindow& window) {
    SetupUndo undo;
    const MI_DIVP_ChnAttr_t divp = DivpAttr();
    SSD_GUARD(MI_DIVP_CreateChn(kDivpChn, &divp));
    undo.Add([] { MI_DIVP_DestroyChn(kDivpChn); });
    SSD_GUARD(MI_DIVP_StartChn(kDivpChn));
    undo.Add([] { MI_DIVP_StopChn(kDivpChn); });
    const MI_DIVP_OutputPortAttr_t out{RoundDown32(window.width), RoundDown32(window.height),
                                       E_MI_SYS_PIXEL_FRAME_YUV_SEMIPLANAR_420, 0};
    SSD_GUARD(MI_DIVP_SetOutputPortAttr(kDivpChn, &out));
    MI_DISP_InputPortAttr_t port{};
    SSD_GUARD(MI_DISP_GetInputPortAttr(kLayer, kPort, &port));
    port.stDispWin = {window.x, window.y, window.width, window.height};
    port.u16SrcWidth = uint16_t(RoundDown32(window.width));
    port.u16SrcHeight = uint16_t(RoundDown32(window.height));
    SSD_GUARD(MI_DISP_Enable(kDispDev));
    SSD_GUARD(MI_DISP_DisableInputPort(kLayer, kPort));
    SSD_GUARD(MI_DISP_SetInputPortAttr(kLayer, kPort, &port));
    SSD_GUARD(MI_DISP_EnableInputPort(kLayer, kPort));
    undo.Add([] { MI_DISP_DisableInputPort(kLayer, kPort); });
    SSD_GUARD(MI_DISP_SetInputPortSyncMode(kLayer, kPort, E_MI_DISP_SYNC_MODE_FREE_RUN));
    SSD_GUARD(MI_SYS_BindChnPort(&kDivpOut, &kDispIn, 30, 30));
    undo.Dismiss();
    return true;
}

bool SSD_VOUT_Deinit() {
    SSD_GUARD(MI_SYS_UnBindChnPort(&kDivpOut, &kDispIn));
    SSD_GUARD(MI_DIVP_StopChn(kDivpChn));
    SSD_GUARD(MI_DIVP_DestroyChn(kDivpChn));
    SSD_GUARD(MI_DISP_DisableInputPort(kLayer, kPort));
    return true;
}

bool SSD_VDEC_Init(uint16_t width, uint16_t height) {
    const MI_VDEC_InitParam_t init{0};
    SSD_GUARD(MI_VDEC_InitDev(&init));
    const MI_VDEC_ChnAttr_t attr{E_MI_VDEC_CODEC_TYPE_H264,  1920 * 1080, 0, width, height,
                                 E_MI_VDEC_VIDEO_MODE_FRAME, 0,           16};
    SSD_GUARD(MI_VDEC_CreateChn(kVdecChn, &attr));
    SSD_GUARD(MI_VDEC_StartChn(kVdecChn));
    const MI_VDEC_OutputPortAttr_t out{width, height};
    SSD_GUARD(MI_VDEC_SetOutputPortAttr(kVdecChn, &out));
    return true;
}

bool SSD_VDEC_Deinit() {
    MI_VDEC_StopChn(kVdecChn);
    MI_VDEC_DestroyChn(kVdecChn);
    MI_VDEC_DeInitDev();
    return true;
}
