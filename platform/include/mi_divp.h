#pragma once

/// MI DIVP: the video scaler. A channel takes pictures on its input port {E_MI_MODULE_ID_DIVP, 0, channel,
/// 0} and delivers them at its output size on the output port of the same address, usually bound to a
/// display input port.
///
/// Contract for a porter: a channel is created before it is started or configured and stopped before it
/// is destroyed; output sizes are multiples of 32 no larger than the channel's maxima.

#include "mi_sys.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef MI_U32 MI_DIVP_CHN;

typedef struct {
    MI_U16 u16X;
    MI_U16 u16Y;
    MI_U16 u16Width;
    MI_U16 u16Height;
} MI_SYS_WindowRect_t;

typedef struct {
    MI_U32 u32MaxWidth;
    MI_U32 u32MaxHeight;
    MI_U32 eTnrLevel;  // noise reduction; 0 is off
    MI_U32 eDiType;    // de-interlacing; 0 is off
    MI_U32 eRotateType;
    MI_SYS_WindowRect_t stCropRect;  // all 0: the whole picture
    MI_BOOL bHorMirror;
    MI_BOOL bVerMirror;
} MI_DIVP_ChnAttr_t;

typedef struct {
    MI_U32 u32Width;
    MI_U32 u32Height;
    MI_SYS_PixelFormat_e ePixelFormat;
    MI_U32 eCompMode;  // 0: uncompressed
} MI_DIVP_OutputPortAttr_t;

MI_S32 MI_DIVP_CreateChn(MI_DIVP_CHN DivpChn, const MI_DIVP_ChnAttr_t* pstAttr);
MI_S32 MI_DIVP_DestroyChn(MI_DIVP_CHN DivpChn);
MI_S32 MI_DIVP_SetChnAttr(MI_DIVP_CHN DivpChn, const MI_DIVP_ChnAttr_t* pstAttr);
MI_S32 MI_DIVP_StartChn(MI_DIVP_CHN DivpChn);
MI_S32 MI_DIVP_StopChn(MI_DIVP_CHN DivpChn);
MI_S32 MI_DIVP_SetOutputPortAttr(MI_DIVP_CHN DivpChn, const MI_DIVP_OutputPortAttr_t* pstOutputPortAttr);

#ifdef __cplusplus
}
#endif
