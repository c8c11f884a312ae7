#pragma once

/// MI PANEL: the panel's link and timing parameters, as its maker gives them.
///
/// Contract for a porter: MI_PANEL_Init opens the link; the other calls need it and fail with
/// E_MI_ERR_SYS_NOTREADY before it or after MI_PANEL_DeInit. Calling MI_PANEL_Init again re-opens the link
/// with the new type. The display device's timing (MI DISP) decides what the viewer sees; the panel record
/// must agree with it in width and height, or MI_PANEL_SetPanelParam fails with E_MI_ERR_ILLEGAL_PARAM.

#include "mi_sys.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    E_MI_PNL_LINK_TTL = 0,
    E_MI_PNL_LINK_MIPI_DSI = 11,
} MI_PANEL_LinkType_e;

/// One panel's parameters; the offsets of the fields are those the panel tables of the platform use.
typedef struct {
    char szPanelName[52];  // NUL-padded
    MI_PANEL_LinkType_e eLinkType;
    MI_U8 au8SignalConfig[28];  // polarity, swap and delay settings: the panel maker's values
    MI_U16 u16HSyncWidth;
    MI_U16 u16HSyncBackPorch;
    MI_U16 u16VSyncWidth;
    MI_U16 u16VSyncBackPorch;
    MI_U16 u16HStart;
    MI_U16 u16VStart;
    MI_U16 u16Width;   // active pixels
    MI_U16 u16Height;  // active lines
    MI_U16 u16MaxHTotal;
    MI_U16 u16HTotal;
    MI_U16 u16MinHTotal;
    MI_U16 u16MaxVTotal;
    MI_U16 u16VTotal;
    MI_U16 u16MinVTotal;
    MI_U16 u16MaxDCLK;
    MI_U16 u16DCLK;  // pixel clock, MHz
    MI_U16 u16MinDCLK;
    MI_U16 u16SpreadSpectrumStep;
    MI_U16 u16SpreadSpectrumSpan;
} MI_PANEL_ParamConfig_t;

/// The MIPI DSI link's settings; read only for a link of type E_MI_PNL_LINK_MIPI_DSI.
typedef struct {
    MI_U8 u8LaneCount;
    MI_U8 u8Format;
    MI_U16 u16HsTrail;
    MI_U16 u16HsPrpr;
    MI_U16 u16HsZero;
    MI_U16 u16ClkHsPrpr;
    MI_U16 u16ClkHsExit;
    MI_U16 u16ClkTrail;
    MI_U16 u16ClkZero;
    MI_U16 u16ClkHsPost;
    MI_U16 u16DaHsExit;
    MI_U16 u16ContDet;
    MI_U8* pu8CmdBuf;  // the panel's start-up commands
    MI_U32 u32CmdBufSize;
} MI_PANEL_MipiDsiConfig_t;

MI_S32 MI_PANEL_Init(MI_PANEL_LinkType_e eLinkType);
MI_S32 MI_PANEL_DeInit(void);
MI_S32 MI_PANEL_SetPanelParam(const MI_PANEL_ParamConfig_t* pstParamCfg);
/// Fails with E_MI_ERR_NOT_PERM unless the link is MIPI DSI.
MI_S32 MI_PANEL_SetMipiDsiConfig(const MI_PANEL_MipiDsiConfig_t* pstMipiDsiCfg);

#ifdef __cplusplus
}
#endif
