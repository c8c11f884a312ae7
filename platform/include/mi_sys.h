#pragma once

/// MI SYS: the chip's common media layer. Every other MI header includes this one for the base types,
/// the result codes and the channel-port record that binds one module's output to another's input.
///
/// Contract for a porter: every call answers MI_SUCCESS or one of the codes below and never blocks longer
/// than its time-out. Calls may come from any thread; an implementation serialises them itself.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t MI_U8;
typedef uint16_t MI_U16;
typedef uint32_t MI_U32;
typedef uint64_t MI_U64;
typedef int8_t MI_S8;
typedef int16_t MI_S16;
typedef int32_t MI_S32;
typedef int64_t MI_S64;
typedef uint8_t MI_BOOL;
typedef uint64_t MI_PHY;  // an address the engines use; never dereferenced by the CPU
typedef void* MI_VIRT;    // a CPU address

#define MI_SUCCESS 0

/// Modules as channel-port records and result codes name them.
typedef enum {
    E_MI_MODULE_ID_AO = 5,
    E_MI_MODULE_ID_VDEC = 8,
    E_MI_MODULE_ID_SYS = 9,
    E_MI_MODULE_ID_DIVP = 12,
    E_MI_MODULE_ID_GFX = 13,
    E_MI_MODULE_ID_DISP = 15,
    E_MI_MODULE_ID_PANEL = 20,
} MI_ModuleId_e;

/// A failure is 0xA0000000 | module << 16 | 0x2000 | reason, so that a log line tells who refused what.
#define MI_DEF_ERR(module, reason) ((MI_S32)(0xA0002000u | ((MI_U32)(module) << 16) | (MI_U32)(reason)))

typedef enum {
    E_MI_ERR_INVALID_DEVID = 0x01,  // no such device, layer or port
    E_MI_ERR_INVALID_CHNID = 0x02,  // no such channel
    E_MI_ERR_ILLEGAL_PARAM = 0x03,  // a value out of range, or an address outside video memory
    E_MI_ERR_EXIST = 0x04,          // already created or bound
    E_MI_ERR_UNEXIST = 0x05,        // not created or not bound
    E_MI_ERR_NULL_PTR = 0x06,
    E_MI_ERR_NOT_CONFIG = 0x07,
    E_MI_ERR_NOT_SUPPORT = 0x08,  // a format or option this chip lacks
    E_MI_ERR_NOT_PERM = 0x09,     // the call is out of order: what it needs is not enabled
    E_MI_ERR_NOMEM = 0x0C,
    E_MI_ERR_BUF_EMPTY = 0x0E,
    E_MI_ERR_BUF_FULL = 0x0D,
    E_MI_ERR_SYS_NOTREADY = 0x10,  // the device was not opened or initialised
    E_MI_ERR_BUSY = 0x12,
    E_MI_ERR_FAILED = 0x16,
} MI_ErrReason_e;

/// One port of one channel of one device of a module, as bindings and buffers address it:
/// {module, device, channel, port}, for example {E_MI_MODULE_ID_DIVP, 0, 0, 0}.
typedef struct {
    MI_ModuleId_e eModId;
    MI_U32 u32DevId;
    MI_U32 u32ChnId;
    MI_U32 u32PortId;
} MI_SYS_ChnPort_t;

/// Pixel formats of frame buffers; the video path carries YUV 4:2:0 semi-planar (NV12).
typedef enum {
    E_MI_SYS_PIXEL_FRAME_YUV_SEMIPLANAR_420 = 11,
} MI_SYS_PixelFormat_e;

typedef enum {
    E_MI_SYS_BUFDATA_RAW = 0,
    E_MI_SYS_BUFDATA_FRAME = 1,
} MI_SYS_BufDataType_e;

typedef enum {
    E_MI_SYS_FRAME_SCAN_MODE_PROGRESSIVE = 0,
} MI_SYS_FrameScanMode_e;

typedef MI_U64 MI_SYS_BUF_HANDLE;

/// What a caller asks of an input buffer.
typedef struct {
    MI_SYS_BufDataType_e eBufType;
    MI_U32 u32Flags;
    MI_U64 u64TargetPts;
    struct {
        MI_U16 u16Width;
        MI_U16 u16Height;
        MI_SYS_FrameScanMode_e eFrameScanMode;
        MI_SYS_PixelFormat_e ePixelFormat;
    } stFrameCfg;
} MI_SYS_BufConf_t;

/// A granted buffer: two planes of one picture, each with its CPU address and stride in bytes.
typedef struct {
    MI_U16 u16Width;
    MI_U16 u16Height;
    MI_SYS_PixelFormat_e ePixelFormat;
    MI_U32 eTileMode;
    MI_U32 eCompressMode;
    MI_U32 eFieldType;
    MI_VIRT pVirAddr[2];
    MI_PHY phyAddr[2];
    MI_U32 u32Stride[2];
    MI_U32 u32BufSize;
} MI_SYS_FrameData_t;

typedef struct {
    MI_SYS_BufDataType_e eBufType;
    MI_U64 u64Pts;
    MI_BOOL bEndOfStream;
    MI_SYS_FrameData_t stFrameData;
} MI_SYS_BufInfo_t;

/// Opens the media layer for this process. Every call but those of MI GFX and MI DISP's public
/// attributes needs it; a second call only counts.
MI_S32 MI_SYS_Init(void);
/// Undoes one MI_SYS_Init; without one it fails with E_MI_ERR_SYS_NOTREADY.
MI_S32 MI_SYS_Exit(void);

/// Carries every buffer that the source port produces to the destination port, at most at the given
/// frame rates. A port is bound to one destination at a time.
MI_S32 MI_SYS_BindChnPort(const MI_SYS_ChnPort_t* pstSrcChnPort, const MI_SYS_ChnPort_t* pstDstChnPort,
                          MI_U32 u32SrcFrmrate, MI_U32 u32DstFrmrate);
MI_S32 MI_SYS_UnBindChnPort(const MI_SYS_ChnPort_t* pstSrcChnPort, const MI_SYS_ChnPort_t* pstDstChnPort);

/// How many buffers an output port keeps for the user to take, and how many it keeps in all.
MI_S32 MI_SYS_SetChnOutputPortDepth(const MI_SYS_ChnPort_t* pstChnPort, MI_U32 u32UserFrameDepth,
                                    MI_U32 u32BufQueueDepth);
/// Takes the oldest finished buffer of an output port; E_MI_ERR_BUF_EMPTY when there is none.
MI_S32 MI_SYS_ChnOutputPortGetBuf(const MI_SYS_ChnPort_t* pstChnPort, MI_SYS_BufInfo_t* pstBufInfo,
                                  MI_SYS_BUF_HANDLE* phHandle);
/// Gives a buffer taken from an output port back unused: its picture is discarded.
MI_S32 MI_SYS_ChnOutputPortPutBuf(MI_SYS_BUF_HANDLE hHandle);
/// Hands a buffer taken from an output port to an input port, without a copy.
MI_S32 MI_SYS_ChnPortInjectBuf(MI_SYS_BUF_HANDLE hHandle, const MI_SYS_ChnPort_t* pstChnInputPort);
/// Asks an input port for an empty buffer of the given shape, waiting at most s32TimeOutMs (-1: no limit).
MI_S32 MI_SYS_ChnInputPortGetBuf(const MI_SYS_ChnPort_t* pstChnPort, const MI_SYS_BufConf_t* pstBufConf,
                                 MI_SYS_BufInfo_t* pstBufInfo, MI_SYS_BUF_HANDLE* phHandle,
                                 MI_S32 s32TimeOutMs);
/// Gives a filled input buffer back; with bDropBuf the port discards it instead of processing it.
MI_S32 MI_SYS_ChnInputPortPutBuf(MI_SYS_BUF_HANDLE hHandle, const MI_SYS_BufInfo_t* pstBufInfo,
                                 MI_BOOL bDropBuf);

#ifdef __cplusplus
}
#endif
