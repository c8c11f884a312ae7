// MI PANEL over the board's shared display state.
#include <cstddef>

#include "BoardLink.h"
#include "MiSys.h"
#include "mi_panel.h"

static_assert(offsetof(MI_PANEL_ParamConfig_t, eLinkType) == 52);
static_assert(offsetof(MI_PANEL_ParamConfig_t, u16HSyncWidth) == 84);
static_assert(offsetof(MI_PANEL_ParamConfig_t, u16Width) == 96);
static_assert(offsetof(MI_PANEL_ParamConfig_t, u16HTotal) == 102);
static_assert(offsetof(MI_PANEL_ParamConfig_t, u16VTotal) == 108);
static_assert(offsetof(MI_PANEL_ParamConfig_t, u16DCLK) == 114);

namespace {

constexpr MI_S32 Err(MI_ErrReason_e reason) {
    return MI_DEF_ERR(E_MI_MODULE_ID_PANEL, reason);
}

template <typename Step>
MI_S32 WithPanel(Step step) {
    board::BoardLink* link = board::BoardLink::Get();
    if (link == nullptr || !board::MiSysOpen()) {
        return Err(E_MI_ERR_SYS_NOTREADY);
    }
    board::DisplayLock lock(link->shared());
    return step(link->shared().display);
}

}  // namespace

extern "C" {

MI_S32 MI_PANEL_Init(MI_PANEL_LinkType_e link) {
    if (link != E_MI_PNL_LINK_TTL && link != E_MI_PNL_LINK_MIPI_DSI) {
        return Err(E_MI_ERR_ILLEGAL_PARAM);
    }
    return WithPanel([&](board::DisplayState& s) {
        s.panelOpen = true;
        s.panelLink = link;
        return MI_SUCCESS;
    });
}

MI_S32 MI_PANEL_DeInit(void) {
    return WithPanel([](board::DisplayState& s) {
        if (!s.panelOpen) {
            return Err(E_MI_ERR_SYS_NOTREADY);
        }
        s.panelOpen = false;
        return MI_SUCCESS;
    });
}

MI_S32 MI_PANEL_SetPanelParam(const MI_PANEL_ParamConfig_t* param) {
    if (param == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    return WithPanel([&](board::DisplayState& s) {
        if (!s.panelOpen) {
            return Err(E_MI_ERR_SYS_NOTREADY);
        }
        uint32_t width = 0, height = 0;
        board::PanelSize(s.pubAttr, &width, &height);
        if (param->eLinkType != s.panelLink || param->u16Width != width || param->u16Height != height) {
            return Err(E_MI_ERR_ILLEGAL_PARAM);
        }
        return MI_SUCCESS;
    });
}

MI_S32 MI_PANEL_SetMipiDsiConfig(const MI_PANEL_MipiDsiConfig_t* config) {
    if (config == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    return WithPanel([](board::DisplayState& s) {
        if (!s.panelOpen) {
            return Err(E_MI_ERR_SYS_NOTREADY);
        }
        return s.panelLink == E_MI_PNL_LINK_MIPI_DSI ? MI_SUCCESS : Err(E_MI_ERR_NOT_PERM);
    });
}

}  // extern "C"
