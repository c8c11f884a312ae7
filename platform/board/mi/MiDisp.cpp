// MI DISP over the board's shared display state: each call checks what the hardware would and changes the
// state only when it succeeds.
#include <unistd.h>

#include <cstring>

#include "BoardLink.h"
#include "MiSys.h"
#include "mi_disp.h"

namespace {

using board::DisplayState;

constexpr MI_S32 Err(MI_ErrReason_e reason) {
    return MI_DEF_ERR(E_MI_MODULE_ID_DISP, reason);
}

enum class Needs { Board, Sys };  // the public attributes need only the board, the rest MI SYS too

// Runs `step` on the display state under its lock, after the checks that every call shares.
template <typename Step>
MI_S32 WithDisplay(MI_U32 id, const void* record, Step step, Needs needs = Needs::Sys) {
    if (id != 0) {
        return Err(E_MI_ERR_INVALID_DEVID);
    }
    if (record == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    board::BoardLink* link = board::BoardLink::Get();
    if (link == nullptr || (needs == Needs::Sys && !board::MiSysOpen())) {
        return Err(E_MI_ERR_SYS_NOTREADY);
    }
    board::DisplayLock lock(link->shared());
    DisplayState& state = link->shared().display;
    MI_S32 result = step(state, *link);
    if (result == MI_SUCCESS) {
        ++state.generation;
    }
    return result;
}

const int kAny = 0;  // a stand-in record for the calls that take none

void ClearVideoPlane(board::BoardLink& link) {
    memset(link.base() + board::kVideoPlaneOffset, 0, board::kVideoPlaneSize);
}

}  // namespace

extern "C" {

MI_S32 MI_DISP_SetPubAttr(MI_DISP_DEV dev, const MI_DISP_PubAttr_t* attr) {
    return WithDisplay(
        dev, attr,
        [&](DisplayState& s, board::BoardLink&) {
            uint32_t width, height;
            if (!board::PanelSize(*attr, &width, &height)) {
                return Err(E_MI_ERR_ILLEGAL_PARAM);
            }
            s.pubAttr = *attr;
            return MI_SUCCESS;
        },
        Needs::Board);
}

MI_S32 MI_DISP_GetPubAttr(MI_DISP_DEV dev, MI_DISP_PubAttr_t* attr) {
    return WithDisplay(
        dev, attr,
        [&](DisplayState& s, board::BoardLink&) {
            *attr = s.pubAttr;
            return MI_SUCCESS;
        },
        Needs::Board);
}

MI_S32 MI_DISP_Enable(MI_DISP_DEV dev) {
    return WithDisplay(dev, &kAny, [](DisplayState& s, board::BoardLink&) {
        s.deviceEnabled = true;
        return MI_SUCCESS;
    });
}

MI_S32 MI_DISP_Disable(MI_DISP_DEV dev) {
    return WithDisplay(dev, &kAny, [](DisplayState& s, board::BoardLink&) {
        if (s.layerBound) {
            return Err(E_MI_ERR_BUSY);
        }
        s.deviceEnabled = false;
        return MI_SUCCESS;
    });
}

MI_S32 MI_DISP_BindVideoLayer(MI_DISP_LAYER layer, MI_DISP_DEV dev) {
    if (dev != 0) {
        return Err(E_MI_ERR_INVALID_DEVID);
    }
    return WithDisplay(layer, &kAny, [](DisplayState& s, board::BoardLink&) {
        if (!s.deviceEnabled) {
            return Err(E_MI_ERR_NOT_PERM);
        }
        s.layerBound = true;
        return MI_SUCCESS;
    });
}

MI_S32 MI_DISP_UnBindVideoLayer(MI_DISP_LAYER layer, MI_DISP_DEV dev) {
    if (dev != 0) {
        return Err(E_MI_ERR_INVALID_DEVID);
    }
    return WithDisplay(layer, &kAny, [](DisplayState& s, board::BoardLink&) {
        if (!s.layerBound) {
            return Err(E_MI_ERR_UNEXIST);
        }
        if (s.layerEnabled) {
            return Err(E_MI_ERR_BUSY);
        }
        s.layerBound = false;
        return MI_SUCCESS;
    });
}

MI_S32 MI_DISP_EnableVideoLayer(MI_DISP_LAYER layer) {
    return WithDisplay(layer, &kAny, [](DisplayState& s, board::BoardLink&) {
        if (!s.layerBound) {
            return Err(E_MI_ERR_NOT_PERM);
        }
        s.layerEnabled = true;
        return MI_SUCCESS;
    });
}

MI_S32 MI_DISP_DisableVideoLayer(MI_DISP_LAYER layer) {
    return WithDisplay(layer, &kAny, [](DisplayState& s, board::BoardLink&) {
        if (s.portEnabled) {
            return Err(E_MI_ERR_BUSY);
        }
        s.layerEnabled = false;
        return MI_SUCCESS;
    });
}

MI_S32 MI_DISP_GetInputPortAttr(MI_DISP_LAYER layer, MI_DISP_INPUTPORT port, MI_DISP_InputPortAttr_t* attr) {
    if (port != 0) {
        return Err(E_MI_ERR_INVALID_CHNID);
    }
    return WithDisplay(layer, attr, [&](DisplayState& s, board::BoardLink&) {
        *attr = s.portAttr;
        return MI_SUCCESS;
    });
}

MI_S32 MI_DISP_SetInputPortAttr(MI_DISP_LAYER layer, MI_DISP_INPUTPORT port,
                                const MI_DISP_InputPortAttr_t* attr) {
    if (port != 0) {
        return Err(E_MI_ERR_INVALID_CHNID);
    }
    return WithDisplay(layer, attr, [&](DisplayState& s, board::BoardLink&) {
        uint32_t width = 0, height = 0;
        board::PanelSize(s.pubAttr, &width, &height);
        const MI_DISP_VidWinRect_t& w = attr->stDispWin;
        if (w.u16Width == 0 || w.u16Height == 0 || uint32_t{w.u16X} + w.u16Width > width ||
            uint32_t{w.u16Y} + w.u16Height > height || attr->u16SrcWidth == 0 || attr->u16SrcHeight == 0) {
            return Err(E_MI_ERR_ILLEGAL_PARAM);
        }
        s.portAttr = *attr;
        s.portConfigured = true;
        return MI_SUCCESS;
    });
}

MI_S32 MI_DISP_EnableInputPort(MI_DISP_LAYER layer, MI_DISP_INPUTPORT port) {
    if (port != 0) {
        return Err(E_MI_ERR_INVALID_CHNID);
    }
    return WithDisplay(layer, &kAny, [](DisplayState& s, board::BoardLink&) {
        if (!s.layerEnabled || !s.portConfigured) {
            return Err(E_MI_ERR_NOT_PERM);
        }
        s.portEnabled = true;
        s.portOwner = getpid();
        return MI_SUCCESS;
    });
}

MI_S32 MI_DISP_DisableInputPort(MI_DISP_LAYER layer, MI_DISP_INPUTPORT port) {
    if (port != 0) {
        return Err(E_MI_ERR_INVALID_CHNID);
    }
    return WithDisplay(layer, &kAny, [](DisplayState& s, board::BoardLink& link) {
        if (s.portEnabled) {
            ClearVideoPlane(link);
        }
        s.portEnabled = false;
        s.portOwner = 0;
        return MI_SUCCESS;
    });
}

MI_S32 MI_DISP_SetInputPortSyncMode(MI_DISP_LAYER layer, MI_DISP_INPUTPORT port, MI_DISP_SyncMode_e mode) {
    if (port != 0) {
        return Err(E_MI_ERR_INVALID_CHNID);
    }
    if (mode != E_MI_DISP_SYNC_MODE_CHECK_PTS && mode != E_MI_DISP_SYNC_MODE_FREE_RUN) {
        return Err(E_MI_ERR_ILLEGAL_PARAM);
    }
    return WithDisplay(layer, &kAny, [&](DisplayState& s, board::BoardLink&) {
        if (!s.portConfigured) {
            return Err(E_MI_ERR_NOT_PERM);
        }
        s.portSyncMode = mode;
        return MI_SUCCESS;
    });
}

}  // extern "C"
