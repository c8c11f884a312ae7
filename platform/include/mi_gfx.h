#pragma once

/// MI GFX: the chip's 2D engine, which fills rectangles and copies them between surfaces in video memory.
///
/// Contract for a porter: the engine works on physical addresses of video memory only. A surface or a
/// rectangle that reaches outside video memory or outside its surface is refused with
/// E_MI_ERR_ILLEGAL_PARAM and nothing is drawn; so is a call before MI_GFX_Open. Each operation hands back a
/// fence; MI_GFX_WaitAllDone returns once the engine has passed it. The engine keeps no state between calls
/// besides the fence count: each call carries its surfaces whole.

#include "mi_sys.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    E_MI_GFX_FMT_RGB565 = 1,
    E_MI_GFX_FMT_ARGB8888 = 11,  // 32 bits a pixel, blue in the lowest byte
} MI_GFX_ColorFmt_e;

/// A surface as the engine reads or writes it: its first pixel, format, size in pixels and row pitch
/// in bytes.
typedef struct {
    MI_PHY phyAddr;
    MI_GFX_ColorFmt_e eColorFmt;
    MI_U32 u32Width;
    MI_U32 u32Height;
    MI_U32 u32Stride;
} MI_GFX_Surface_t;

typedef struct {
    MI_S32 s32Xpos;
    MI_S32 s32Ypos;
    MI_U32 u32Width;
    MI_U32 u32Height;
} MI_GFX_Rect_t;

typedef enum {
    E_MI_GFX_RGB_OP_NONE = 0,  // no colour key
} MI_GFX_ColorKeyOp_e;

typedef enum {
    E_MI_GFX_ROP_NONE = 0,
    E_MI_GFX_ROP_COPY = 1,  // the destination takes the source pixel
} MI_GFX_RopCode_e;

/// Options of one blit. A plain copy has no colour key, blend, mirror, rotation or YUV format set. An
/// implementation that lacks one of these refuses a blit asking for it with E_MI_ERR_NOT_SUPPORT rather
/// than drawing a plain copy.
typedef struct {
    MI_GFX_Rect_t stClipRect;  // destination pixels outside it are left alone
    MI_GFX_ColorKeyOp_e eSrcColorKeyOp;
    MI_U32 u32SrcColorKeyFrom;
    MI_U32 u32SrcColorKeyTo;
    MI_GFX_ColorKeyOp_e eDstColorKeyOp;
    MI_U32 u32DstColorKeyFrom;
    MI_U32 u32DstColorKeyTo;
    MI_U32 eSrcBlendFactor;
    MI_U32 eDstBlendFactor;
    MI_U32 eBlendFlags;
    MI_U32 eMirror;
    MI_GFX_RopCode_e eRopCode;
    MI_U32 eRotate;
    MI_U32 eStretchFilter;
    MI_U32 eSrcYuvFmt;
    MI_U32 eDstYuvFmt;
    MI_U32 u32GlobalSrcConstColor;  // 0xAARRGGBB; 0xFF000000 for an opaque copy
    MI_U32 u32GlobalDstConstColor;
} MI_GFX_Opt_t;

MI_S32 MI_GFX_Open(void);
MI_S32 MI_GFX_Close(void);

/// Fills the rectangle of the surface with the colour 0xAARRGGBB, converted to the surface's format.
MI_S32 MI_GFX_QuickFill(const MI_GFX_Surface_t* pstDst, const MI_GFX_Rect_t* pstDstRect, MI_U32 u32ColorVal,
                        MI_U16* pu16Fence);

/// Copies the source rectangle to the destination rectangle, scaling when their sizes differ. Both
/// surfaces must have the same format.
MI_S32 MI_GFX_BitBlit(const MI_GFX_Surface_t* pstSrc, const MI_GFX_Rect_t* pstSrcRect,
                      const MI_GFX_Surface_t* pstDst, const MI_GFX_Rect_t* pstDstRect,
                      const MI_GFX_Opt_t* pstOpt, MI_U16* pu16Fence);

/// Waits until the engine has passed u16TargetFence, or has finished everything when bWaitAllDone is set.
/// A fence the engine never handed out fails with E_MI_ERR_ILLEGAL_PARAM.
MI_S32 MI_GFX_WaitAllDone(MI_BOOL bWaitAllDone, MI_U16 u16TargetFence);

#ifdef __cplusplus
}
#endif
