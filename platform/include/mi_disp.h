#pragma once

/// MI DISP: the display device, its video layer and the layer's input ports.
///
/// The device drives the panel with the timing of its public attributes; video layer 0 shows the video
/// plane beneath the on-screen layer; each input port of the layer places one picture in a window of the
/// panel. Contract for a porter: calls fail, without a change, when they come out of order (a layer bound
/// to a disabled device, a port enabled on a disabled layer) or with a device, layer or port that does not
/// exist. Device 0, layer 0 and port 0 exist. At power-up the platform has enabled device 0 with its
/// panel's timing and bound and enabled layer 0; the public attributes can be read at any time.

#include "mi_sys.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef MI_U32 MI_DISP_DEV;
typedef MI_U32 MI_DISP_LAYER;
typedef MI_U32 MI_DISP_INPUTPORT;

typedef enum {
    E_MI_DISP_INTF_TTL = 6,  // parallel RGB to a panel
} MI_DISP_Interface_e;

typedef enum {
    E_MI_DISP_OUTPUT_720P60 = 5,
    E_MI_DISP_OUTPUT_1080P60 = 10,
    E_MI_DISP_OUTPUT_USER = 32,  // the timing of stSyncInfo
} MI_DISP_OutputTiming_e;

/// A user timing, in lines and pixels. The three second-field values serve interlaced output only and
/// are 0 for a panel.
typedef struct {
    MI_U16 u16Vact;   // active lines
    MI_U16 u16Vbb;    // vertical back porch
    MI_U16 u16Vfb;    // vertical front porch
    MI_U16 u16Hact;   // active pixels
    MI_U16 u16Hbb;    // horizontal back porch
    MI_U16 u16Hfb;    // horizontal front porch
    MI_U16 u16Bvact;  // second field: active lines
    MI_U16 u16Bvbb;   // second field: back porch
    MI_U16 u16Bvfb;   // second field: front porch
    MI_U16 u16Hpw;    // horizontal sync width
    MI_U16 u16Vpw;    // vertical sync width
    MI_U32 u32FrameRate;
} MI_DISP_SyncInfo_t;

typedef struct {
    MI_U32 u32BgColor;  // 0xRRGGBB shown where no layer covers the panel
    MI_DISP_Interface_e eIntfType;
    MI_DISP_OutputTiming_e eIntfSync;
    MI_DISP_SyncInfo_t stSyncInfo;
} MI_DISP_PubAttr_t;

typedef struct {
    MI_U16 u16X;
    MI_U16 u16Y;
    MI_U16 u16Width;
    MI_U16 u16Height;
} MI_DISP_VidWinRect_t;

/// Where a port shows its pictures and the size they come in; the layer scales one to the other.
typedef struct {
    MI_DISP_VidWinRect_t stDispWin;
    MI_U16 u16SrcWidth;
    MI_U16 u16SrcHeight;
} MI_DISP_InputPortAttr_t;

typedef enum {
    E_MI_DISP_SYNC_MODE_CHECK_PTS = 1,
    E_MI_DISP_SYNC_MODE_FREE_RUN = 2,  // show each frame when it arrives
} MI_DISP_SyncMode_e;

/// Sets the panel's timing; a user timing with an active size of 0 fails with E_MI_ERR_ILLEGAL_PARAM.
/// The on-screen layer and the video plane take the new active size.
MI_S32 MI_DISP_SetPubAttr(MI_DISP_DEV DispDev, const MI_DISP_PubAttr_t* pstPubAttr);
MI_S32 MI_DISP_GetPubAttr(MI_DISP_DEV DispDev, MI_DISP_PubAttr_t* pstPubAttr);
/// Enabling an enabled device succeeds; disabling a device fails while a layer is bound to it.
MI_S32 MI_DISP_Enable(MI_DISP_DEV DispDev);
MI_S32 MI_DISP_Disable(MI_DISP_DEV DispDev);

/// Binding needs an enabled device; binding the layer again to its own device succeeds.
MI_S32 MI_DISP_BindVideoLayer(MI_DISP_LAYER DispLayer, MI_DISP_DEV DispDev);
/// Fails while the layer is enabled.
MI_S32 MI_DISP_UnBindVideoLayer(MI_DISP_LAYER DispLayer, MI_DISP_DEV DispDev);
/// Needs a bound layer.
MI_S32 MI_DISP_EnableVideoLayer(MI_DISP_LAYER DispLayer);
/// Fails while one of the layer's ports is enabled.
MI_S32 MI_DISP_DisableVideoLayer(MI_DISP_LAYER DispLayer);

MI_S32 MI_DISP_GetInputPortAttr(MI_DISP_LAYER DispLayer, MI_DISP_INPUTPORT LayerInputPort,
                                MI_DISP_InputPortAttr_t* pstInputPortAttr);
/// The window must lie within the panel and the source size must not be 0.
MI_S32 MI_DISP_SetInputPortAttr(MI_DISP_LAYER DispLayer, MI_DISP_INPUTPORT LayerInputPort,
                                const MI_DISP_InputPortAttr_t* pstInputPortAttr);
/// Needs an enabled layer and attributes set before.
MI_S32 MI_DISP_EnableInputPort(MI_DISP_LAYER DispLayer, MI_DISP_INPUTPORT LayerInputPort);
/// Disabling a disabled port succeeds; what the port showed is cleared.
MI_S32 MI_DISP_DisableInputPort(MI_DISP_LAYER DispLayer, MI_DISP_INPUTPORT LayerInputPort);
MI_S32 MI_DISP_SetInputPortSyncMode(MI_DISP_LAYER DispLayer, MI_DISP_INPUTPORT LayerInputPort,
                                    MI_DISP_SyncMode_e eMode);

#ifdef __cplusplus
}
#endif
