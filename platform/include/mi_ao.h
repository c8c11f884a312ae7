#pragma once

/// MI AO: the audio output. Device 0 plays what its channels are sent, at the rate and width of its public
/// attributes.
///
/// Contract for a porter: attributes are set before the device is enabled, the device is enabled before a
/// channel, and a channel is enabled before it takes frames. The volume is in dB from -60 to +30.

#include "mi_sys.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef MI_S32 MI_AUDIO_DEV;
typedef MI_S32 MI_AO_CHN;

typedef enum {
    E_MI_AUDIO_SAMPLE_RATE_48000 = 48000,
} MI_AUDIO_SampleRate_e;

typedef enum {
    E_MI_AUDIO_BIT_WIDTH_16 = 0,
} MI_AUDIO_BitWidth_e;

typedef enum {
    E_MI_AUDIO_MODE_I2S_MASTER = 0,
} MI_AUDIO_Mode_e;

typedef enum {
    E_MI_AUDIO_SOUND_MODE_MONO = 0,
    E_MI_AUDIO_SOUND_MODE_STEREO = 1,
} MI_AUDIO_SoundMode_e;

typedef struct {
    MI_U32 eMode;
    MI_U32 eFormat;
    MI_U32 eMclk;
    MI_BOOL bSyncClock;
} MI_AUDIO_I2sConfig_t;

typedef struct {
    MI_AUDIO_SampleRate_e eSamplerate;
    MI_AUDIO_BitWidth_e eBitwidth;
    MI_AUDIO_Mode_e eWorkmode;
    MI_AUDIO_SoundMode_e eSoundmode;
    MI_U32 u32FrmNum;       // frames the output buffers
    MI_U32 u32PtNumPerFrm;  // samples in one frame
    MI_U32 u32CodecChnCnt;
    MI_U32 u32ChnCnt;
    MI_AUDIO_I2sConfig_t stI2sConfig;
} MI_AUDIO_Attr_t;

/// One block of PCM; apVirAddr[1] is for the right channel of a split stereo stream, else null.
typedef struct {
    MI_AUDIO_BitWidth_e eBitwidth;
    MI_AUDIO_SoundMode_e eSoundmode;
    void* apVirAddr[2];
    MI_U64 u64TimeStamp;
    MI_U32 u32Seq;
    MI_U32 u32Len;  // bytes
    MI_U32 au32PoolId[2];
} MI_AUDIO_Frame_t;

MI_S32 MI_AO_SetPubAttr(MI_AUDIO_DEV AoDevId, const MI_AUDIO_Attr_t* pstAttr);
MI_S32 MI_AO_GetPubAttr(MI_AUDIO_DEV AoDevId, MI_AUDIO_Attr_t* pstAttr);
MI_S32 MI_AO_Enable(MI_AUDIO_DEV AoDevId);
MI_S32 MI_AO_Disable(MI_AUDIO_DEV AoDevId);
MI_S32 MI_AO_EnableChn(MI_AUDIO_DEV AoDevId, MI_AO_CHN AoChn);
MI_S32 MI_AO_DisableChn(MI_AUDIO_DEV AoDevId, MI_AO_CHN AoChn);
/// Queues one frame, waiting at most s32MilliSec for room. The output's buffer full after the wait
/// answers MI_DEF_ERR(E_MI_MODULE_ID_AO, E_MI_ERR_BUF_FULL), 0xA005200D: send the same frame again.
MI_S32 MI_AO_SendFrame(MI_AUDIO_DEV AoDevId, MI_AO_CHN AoChn, const MI_AUDIO_Frame_t* pstData,
                       MI_S32 s32MilliSec);
MI_S32 MI_AO_SetVolume(MI_AUDIO_DEV AoDevId, MI_S32 s32VolumeDb);
MI_S32 MI_AO_GetVolume(MI_AUDIO_DEV AoDevId, MI_S32* ps32VolumeDb);
MI_S32 MI_AO_SetMute(MI_AUDIO_DEV AoDevId, MI_BOOL bEnable);
MI_S32 MI_AO_GetMute(MI_AUDIO_DEV AoDevId, MI_BOOL* pbEnable);

#ifdef __cplusplus
}
#endif
