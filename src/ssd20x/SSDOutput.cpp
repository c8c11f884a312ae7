#include "ssd20x/SSDOutput.h"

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

bool SSD_VOUT_Init(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    const MI_DIVP_ChnAttr_t divp = DivpAttr();
    SSD_GUARD(MI_DIVP_CreateChn(kDivpChn, &divp));
    SSD_GUARD(MI_DIVP_StartChn(kDivpChn));
    const MI_DIVP_OutputPortAttr_t out{RoundDown32(width), RoundDown32(height),
                                       E_MI_SYS_PIXEL_FRAME_YUV_SEMIPLANAR_420, 0};
    SSD_GUARD(MI_DIVP_SetOutputPortAttr(kDivpChn, &out));
    MI_DISP_InputPortAttr_t port{};
    SSD_GUARD(MI_DISP_GetInputPortAttr(kLayer, kPort, &port));
    port.stDispWin = {x, y, width, height};
    port.u16SrcWidth = uint16_t(RoundDown32(width));
    port.u16SrcHeight = uint16_t(RoundDown32(height));
    SSD_GUARD(MI_DISP_Enable(kDispDev));
    SSD_GUARD(MI_DISP_DisableInputPort(kLayer, kPort));
    SSD_GUARD(MI_DISP_SetInputPortAttr(kLayer, kPort, &port));
    SSD_GUARD(MI_DISP_EnableInputPort(kLayer, kPort));
    SSD_GUARD(MI_DISP_SetInputPortSyncMode(kLayer, kPort, E_MI_DISP_SYNC_MODE_FREE_RUN));
    SSD_GUARD(MI_SYS_BindChnPort(&kDivpOut, &kDispIn, 30, 30));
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
