#pragma once

/// MI VDEC: the hardware video decoder. Each channel takes whole coded frames and delivers decoded
/// pictures on its output port {E_MI_MODULE_ID_VDEC, 0, channel, 0}.
///
/// Contract for a porter: the device is initialised before a channel is created, a channel is started
/// before it takes a stream and stopped before it is destroyed; calls out of that order fail with
/// E_MI_ERR_NOT_PERM or E_MI_ERR_UNEXIST.

#include "mi_sys.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef MI_U32 MI_VDEC_CHN;

typedef enum {
    E_MI_VDEC_CODEC_TYPE_H264 = 0,
    E_MI_VDEC_CODEC_TYPE_H265 = 1,
} MI_VDEC_CodecType_e;

typedef enum {
    E_MI_VDEC_VIDEO_MODE_STREAM = 0,
    E_MI_VDEC_VIDEO_MODE_FRAME = 1,  // each send carries one whole frame
} MI_VDEC_VideoMode_e;

typedef struct {
    MI_U8 u8DisableLowLatency;  // 0: the device runs in its default mode
} MI_VDEC_InitParam_t;

/// Eight 32-bit words, in this order.
typedef struct {
    MI_VDEC_CodecType_e eCodecType;
    MI_U32 u32BufSize;  // bytes of the bit-stream buffer
    MI_U32 u32Priority;
    MI_U32 u32PicWidth;
    MI_U32 u32PicHeight;
    MI_VDEC_VideoMode_e eVideoMode;
    MI_U32 eDpbBufMode;     // 0: the decoder's own picture buffers
    MI_U32 u32RefFrameNum;  // reference pictures kept
} MI_VDEC_ChnAttr_t;

typedef struct {
    MI_U16 u16Width;
    MI_U16 u16Height;
} MI_VDEC_OutputPortAttr_t;

/// One coded frame. The time stamp travels with the picture and nothing in the decoder reads it.
typedef struct {
    MI_U8* pu8Addr;
    MI_U32 u32Len;
    MI_U64 u64PTS;
    MI_BOOL bEndOfFrame;
    MI_BOOL bEndOfStream;
} MI_VDEC_VideoStream_t;

MI_S32 MI_VDEC_InitDev(const MI_VDEC_InitParam_t* pstInitParam);
MI_S32 MI_VDEC_DeInitDev(void);
MI_S32 MI_VDEC_CreateChn(MI_VDEC_CHN VdecChn, const MI_VDEC_ChnAttr_t* pstChnAttr);
MI_S32 MI_VDEC_DestroyChn(MI_VDEC_CHN VdecChn);
MI_S32 MI_VDEC_StartChn(MI_VDEC_CHN VdecChn);
MI_S32 MI_VDEC_StopChn(MI_VDEC_CHN VdecChn);
MI_S32 MI_VDEC_SetOutputPortAttr(MI_VDEC_CHN VdecChn, const MI_VDEC_OutputPortAttr_t* pstOutputPortAttr);
/// Queues one frame, waiting at most s32MilliSec for room; E_MI_ERR_BUF_FULL when there was none.
MI_S32 MI_VDEC_SendStream(MI_VDEC_CHN VdecChn, const MI_VDEC_VideoStream_t* pstVideoStream,
                          MI_S32 s32MilliSec);

#ifdef __cplusplus
}
#endif
