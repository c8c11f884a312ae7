// MI VDEC: the video decoder's device and channels, decoding in software.
#include <memory>
#include <mutex>

#include "MiSys.h"
#include "MiVideo.h"
#include "VdecChannel.h"
#include "mi_vdec.h"

static_assert(sizeof(MI_VDEC_ChnAttr_t) == 8 * 4);

namespace {

constexpr MI_S32 Err(MI_ErrReason_e reason) {
    return MI_DEF_ERR(E_MI_MODULE_ID_VDEC, reason);
}

constexpr MI_U32 kChannels = 4;
constexpr MI_U32 kMaxWidth = 1920;
constexpr MI_U32 kMaxHeight = 1088;

std::mutex g_mutex;  // guards the two below; a channel guards its own decoding
bool g_initialised = false;
std::shared_ptr<board::VdecChannel> g_channels[kChannels];

// The channel, shared with the caller so that a destroy meanwhile leaves it whole; null with `result` set
// when the call cannot reach it.
std::shared_ptr<board::VdecChannel> Find(MI_VDEC_CHN channel, MI_S32* result) {
    if (channel >= kChannels) {
        *result = Err(E_MI_ERR_INVALID_CHNID);
        return nullptr;
    }
    if (!board::MiSysOpen()) {
        *result = Err(E_MI_ERR_SYS_NOTREADY);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialised) {
        *result = Err(E_MI_ERR_NOT_PERM);
        return nullptr;
    }
    if (!g_channels[channel]) {
        *result = Err(E_MI_ERR_UNEXIST);
        return nullptr;
    }
    *result = MI_SUCCESS;
    return g_channels[channel];
}

}  // namespace

MI_S32 board::VdecTakePicture(MI_U32 channel, MI_SYS_BufInfo_t* info, MI_SYS_BUF_HANDLE* handle) {
    MI_S32 result;
    const auto c = Find(channel, &result);
    return c ? c->Take(info, handle) : result;
}

MI_S32 board::VdecSetDepth(MI_U32 channel, MI_U32 userDepth, MI_U32 queueDepth) {
    // The board's output port holds a fixed number of pictures and stalls the decoder beyond it, so that
    // no picture is lost whatever the depth; only the channel's existence is checked.
    MI_S32 result;
    Find(channel, &result);
    return result;
}

extern "C" {

MI_S32 MI_VDEC_InitDev(const MI_VDEC_InitParam_t* param) {
    if (param == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    if (!board::MiSysOpen()) {
        return Err(E_MI_ERR_SYS_NOTREADY);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_initialised) {
        return Err(E_MI_ERR_EXIST);
    }
    g_initialised = true;
    return MI_SUCCESS;
}

MI_S32 MI_VDEC_DeInitDev(void) {
    if (!board::MiSysOpen()) {
        return Err(E_MI_ERR_SYS_NOTREADY);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialised) {
        return Err(E_MI_ERR_NOT_PERM);
    }
    for (const auto& channel : g_channels) {
        if (channel) {
            return Err(E_MI_ERR_BUSY);
        }
    }
    g_initialised = false;
    return MI_SUCCESS;
}

MI_S32 MI_VDEC_CreateChn(MI_VDEC_CHN channel, const MI_VDEC_ChnAttr_t* attr) {
    if (attr == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    if (channel >= kChannels) {
        return Err(E_MI_ERR_INVALID_CHNID);
    }
    if (!board::MiSysOpen()) {
        return Err(E_MI_ERR_SYS_NOTREADY);
    }
    if ((attr->eCodecType != E_MI_VDEC_CODEC_TYPE_H264 && attr->eCodecType != E_MI_VDEC_CODEC_TYPE_H265) ||
        attr->u32PicWidth > kMaxWidth || attr->u32PicHeight > kMaxHeight) {
        return Err(E_MI_ERR_NOT_SUPPORT);
    }
    if (attr->u32BufSize == 0 || attr->u32PicWidth == 0 || attr->u32PicHeight == 0 ||
        (attr->eVideoMode != E_MI_VDEC_VIDEO_MODE_STREAM && attr->eVideoMode != E_MI_VDEC_VIDEO_MODE_FRAME)) {
        return Err(E_MI_ERR_ILLEGAL_PARAM);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialised) {
        return Err(E_MI_ERR_NOT_PERM);
    }
    if (g_channels[channel]) {
        return Err(E_MI_ERR_EXIST);
    }
    std::unique_ptr<board::VdecChannel> created = board::VdecChannel::Create(*attr);
    if (!created) {
        return Err(E_MI_ERR_NOMEM);
    }
    g_channels[channel] = std::move(created);
    return MI_SUCCESS;
}

MI_S32 MI_VDEC_DestroyChn(MI_VDEC_CHN channel) {
    MI_S32 result;
    const auto c = Find(channel, &result);
    if (!c) {
        return result;
    }
    if (c->started()) {
        return Err(E_MI_ERR_NOT_PERM);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_channels[channel].reset();
    return MI_SUCCESS;
}

MI_S32 MI_VDEC_StartChn(MI_VDEC_CHN channel) {
    MI_S32 result;
    if (const auto c = Find(channel, &result)) {
        c->Start();
    }
    return result;
}

MI_S32 MI_VDEC_StopChn(MI_VDEC_CHN channel) {
    MI_S32 result;
    if (const auto c = Find(channel, &result)) {
        c->Stop();
    }
    return result;
}

MI_S32 MI_VDEC_SetOutputPortAttr(MI_VDEC_CHN channel, const MI_VDEC_OutputPortAttr_t* attr) {
    if (attr == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    if (attr->u16Width == 0 || attr->u16Height == 0 || attr->u16Width > kMaxWidth ||
        attr->u16Height > kMaxHeight) {
        return Err(E_MI_ERR_ILLEGAL_PARAM);
    }
    MI_S32 result;
    if (const auto c = Find(channel, &result)) {
        c->SetOutputSize(attr->u16Width, attr->u16Height);
    }
    return result;
}

MI_S32 MI_VDEC_SendStream(MI_VDEC_CHN channel, const MI_VDEC_VideoStream_t* stream, MI_S32 timeoutMs) {
    if (stream == nullptr || (stream->pu8Addr == nullptr && stream->u32Len > 0)) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    MI_S32 result;
    const auto c = Find(channel, &result);
    return c ? c->Send(*stream, timeoutMs) : result;
}

}  // extern "C"
