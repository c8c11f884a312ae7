// MI DIVP: the scaler. A picture that reaches a started channel goes, at the channel's output size, to the
// port its output is bound to; on this board that is the display's input port and so the video plane.
#include <mutex>

#include "MiSys.h"
#include "MiVideo.h"
#include "VideoPlane.h"
#include "mi_divp.h"

namespace {

constexpr MI_S32 Err(MI_ErrReason_e reason) {
    return MI_DEF_ERR(E_MI_MODULE_ID_DIVP, reason);
}

constexpr MI_U32 kChannels = 4;
constexpr MI_U32 kMaxWidth = 1920;
constexpr MI_U32 kMaxHeight = 1080;
constexpr MI_U32 kOutputAlignment = 32;

struct Channel {
    bool created = false;
    bool started = false;
    bool outputSet = false;
    MI_DIVP_ChnAttr_t attr{};
};

std::mutex g_mutex;
Channel g_channels[kChannels];  // guarded by g_mutex

bool ValidAttr(const MI_DIVP_ChnAttr_t& attr) {
    return attr.u32MaxWidth > 0 && attr.u32MaxHeight > 0 && attr.u32MaxWidth <= kMaxWidth &&
           attr.u32MaxHeight <= kMaxHeight;
}

// Runs `step` on a channel under the lock, after the checks that every call shares.
template <typename Step>
MI_S32 WithChannel(MI_DIVP_CHN channel, Step step) {
    if (channel >= kChannels) {
        return Err(E_MI_ERR_INVALID_CHNID);
    }
    if (!board::MiSysOpen()) {
        return Err(E_MI_ERR_SYS_NOTREADY);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    return step(g_channels[channel]);
}

}  // namespace

MI_S32 board::DivpAcceptsInput(MI_U32 channel, uint16_t width, uint16_t height) {
    return WithChannel(channel, [&](Channel& c) {
        if (!c.created || !c.started) {
            return Err(E_MI_ERR_NOT_PERM);
        }
        if (width == 0 || height == 0 || width > c.attr.u32MaxWidth || height > c.attr.u32MaxHeight) {
            return Err(E_MI_ERR_ILLEGAL_PARAM);
        }
        return MI_SUCCESS;
    });
}

MI_S32 board::DivpProcess(MI_U32 channel, std::unique_ptr<Picture> picture) {
    const MI_S32 accepted = WithChannel(channel, [&](Channel& c) {
        if (!c.created || !c.started) {
            return Err(E_MI_ERR_NOT_PERM);
        }
        if (!c.outputSet) {
            return Err(E_MI_ERR_NOT_CONFIG);
        }
        if (picture->width > c.attr.u32MaxWidth || picture->height > c.attr.u32MaxHeight) {
            return Err(E_MI_ERR_ILLEGAL_PARAM);
        }
        return MI_SUCCESS;
    });
    MI_SYS_ChnPort_t destination{};
    if (accepted == MI_SUCCESS && BoundTo({E_MI_MODULE_ID_DIVP, 0, channel, 0}, &destination) &&
        destination.eModId == E_MI_MODULE_ID_DISP) {
        VideoPlane::Get().Show(*picture);
    }
    PictureStore::Get().Recycle(std::move(picture));
    return accepted;
}

extern "C" {

MI_S32 MI_DIVP_CreateChn(MI_DIVP_CHN channel, const MI_DIVP_ChnAttr_t* attr) {
    if (attr == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    return WithChannel(channel, [&](Channel& c) {
        if (c.created) {
            return Err(E_MI_ERR_EXIST);
        }
        if (!ValidAttr(*attr)) {
            return Err(E_MI_ERR_ILLEGAL_PARAM);
        }
        c = Channel{};
        c.created = true;
        c.attr = *attr;
        return MI_SUCCESS;
    });
}

MI_S32 MI_DIVP_DestroyChn(MI_DIVP_CHN channel) {
    return WithChannel(channel, [](Channel& c) {
        if (!c.created) {
            return Err(E_MI_ERR_UNEXIST);
        }
        if (c.started) {
            return Err(E_MI_ERR_BUSY);
        }
        c = Channel{};
        return MI_SUCCESS;
    });
}

MI_S32 MI_DIVP_SetChnAttr(MI_DIVP_CHN channel, const MI_DIVP_ChnAttr_t* attr) {
    if (attr == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    return WithChannel(channel, [&](Channel& c) {
        if (!c.created) {
            return Err(E_MI_ERR_UNEXIST);
        }
        if (!ValidAttr(*attr)) {
            return Err(E_MI_ERR_ILLEGAL_PARAM);
        }
        c.attr = *attr;
        return MI_SUCCESS;
    });
}

MI_S32 MI_DIVP_StartChn(MI_DIVP_CHN channel) {
    return WithChannel(channel, [](Channel& c) {
        if (!c.created) {
            return Err(E_MI_ERR_UNEXIST);
        }
        c.started = true;
        return MI_SUCCESS;
    });
}

MI_S32 MI_DIVP_StopChn(MI_DIVP_CHN channel) {
    return WithChannel(channel, [](Channel& c) {
        if (!c.created) {
            return Err(E_MI_ERR_UNEXIST);
        }
        c.started = false;
        return MI_SUCCESS;
    });
}

MI_S32 MI_DIVP_SetOutputPortAttr(MI_DIVP_CHN channel, const MI_DIVP_OutputPortAttr_t* attr) {
    if (attr == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    return WithChannel(channel, [&](Channel& c) {
        if (!c.created) {
            return Err(E_MI_ERR_UNEXIST);
        }
        if (attr->ePixelFormat != E_MI_SYS_PIXEL_FRAME_YUV_SEMIPLANAR_420 || attr->eCompMode != 0) {
            return Err(E_MI_ERR_NOT_SUPPORT);
        }
        if (attr->u32Width == 0 || attr->u32Height == 0 || attr->u32Width % kOutputAlignment != 0 ||
            attr->u32Height % kOutputAlignment != 0 || attr->u32Width > c.attr.u32MaxWidth ||
            attr->u32Height > c.attr.u32MaxHeight) {
            return Err(E_MI_ERR_ILLEGAL_PARAM);
        }
        c.outputSet = true;
        return MI_SUCCESS;
    });
}

}  // extern "C"
