// MI SYS: opening the media layer, binding ports and handing frame buffers between modules.
#include "MiSys.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include "BoardLink.h"

namespace {

constexpr MI_S32 Err(MI_ErrReason_e reason) {
    return MI_DEF_ERR(E_MI_MODULE_ID_SYS, reason);
}

struct Binding {
    MI_SYS_ChnPort_t source;
    MI_SYS_ChnPort_t destination;
};

std::mutex g_mutex;
int g_opened = 0;                 // guarded by g_mutex
std::vector<Binding> g_bindings;  // guarded by g_mutex
std::atomic<const board::VideoModules*> g_video{nullptr};

bool Same(const MI_SYS_ChnPort_t& a, const MI_SYS_ChnPort_t& b) {
    return a.eModId == b.eModId && a.u32DevId == b.u32DevId && a.u32ChnId == b.u32ChnId &&
           a.u32PortId == b.u32PortId;
}

// The ports of this board: VDEC and DIVP channels 0 to 3 with port 0 on device 0, DISP's input port 0.
bool Known(const MI_SYS_ChnPort_t& port) {
    if (port.u32DevId != 0 || port.u32PortId != 0) {
        return false;
    }
    switch (port.eModId) {
        case E_MI_MODULE_ID_VDEC:
        case E_MI_MODULE_ID_DIVP:
            return port.u32ChnId < 4;
        case E_MI_MODULE_ID_DISP:
            return port.u32ChnId == 0;
        default:
            return false;
    }
}

MI_S32 Ready() {
    return board::MiSysOpen() ? MI_SUCCESS : Err(E_MI_ERR_SYS_NOTREADY);
}

// Runs `call` on VDEC's and DIVP's calls; while their library isn't loaded, answers what `module` answers
// before its device is initialised.
template <typename Call>
MI_S32 WithVideo(MI_ModuleId_e module, Call call) {
    const board::VideoModules* video = g_video.load(std::memory_order_acquire);
    return video != nullptr ? call(*video) : MI_DEF_ERR(module, E_MI_ERR_NOT_PERM);
}

}  // namespace

void board::ProvideVideoModules(const VideoModules* modules) {
    g_video.store(modules, std::memory_order_release);
}

bool board::MiSysOpen() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_opened > 0;
}

bool board::BoundTo(const MI_SYS_ChnPort_t& source, MI_SYS_ChnPort_t* destination) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const Binding& b : g_bindings) {
        if (Same(b.source, source)) {
            *destination = b.destination;
            return true;
        }
    }
    return false;
}

extern "C" MI_S32 MI_SYS_Init(void) {
    if (board::BoardLink::Get() == nullptr) {
        // On the desktop the chip is the board's: say how to bring one up, once a process.
        static std::once_flag said;
        std::call_once(said, [] {
            fprintf(stderr, "MI_SYS: no board is running: start one with velto-board run -- COMMAND\n");
        });
        return Err(E_MI_ERR_SYS_NOTREADY);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_opened;
    return MI_SUCCESS;
}

extern "C" MI_S32 MI_SYS_Exit(void) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_opened == 0) {
        return Err(E_MI_ERR_SYS_NOTREADY);
    }
    --g_opened;
    return MI_SUCCESS;
}

extern "C" MI_S32 MI_SYS_BindChnPort(const MI_SYS_ChnPort_t* source, const MI_SYS_ChnPort_t* destination,
                                     MI_U32 sourceRate, MI_U32 destinationRate) {
    if (source == nullptr || destination == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    if (!Known(*source) || !Known(*destination) || source->eModId == E_MI_MODULE_ID_DISP ||
        destination->eModId == E_MI_MODULE_ID_VDEC || sourceRate == 0 || destinationRate == 0) {
        return Err(E_MI_ERR_ILLEGAL_PARAM);
    }
    if (const MI_S32 ready = Ready(); ready != MI_SUCCESS) {
        return ready;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const Binding& b : g_bindings) {
        if (Same(b.source, *source) || Same(b.destination, *destination)) {
            return Err(E_MI_ERR_EXIST);
        }
    }
    g_bindings.push_back({*source, *destination});
    return MI_SUCCESS;
}

extern "C" MI_S32 MI_SYS_UnBindChnPort(const MI_SYS_ChnPort_t* source, const MI_SYS_ChnPort_t* destination) {
    if (source == nullptr || destination == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    if (const MI_S32 ready = Ready(); ready != MI_SUCCESS) {
        return ready;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = std::find_if(g_bindings.begin(), g_bindings.end(), [&](const Binding& b) {
        return Same(b.source, *source) && Same(b.destination, *destination);
    });
    if (it == g_bindings.end()) {
        return Err(E_MI_ERR_UNEXIST);
    }
    g_bindings.erase(it);
    return MI_SUCCESS;
}

extern "C" MI_S32 MI_SYS_SetChnOutputPortDepth(const MI_SYS_ChnPort_t* port, MI_U32 userDepth,
                                               MI_U32 queueDepth) {
    if (port == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    if (const MI_S32 ready = Ready(); ready != MI_SUCCESS) {
        return ready;
    }
    if (!Known(*port) || port->eModId != E_MI_MODULE_ID_VDEC || userDepth > queueDepth) {
        return Err(E_MI_ERR_ILLEGAL_PARAM);
    }
    return WithVideo(E_MI_MODULE_ID_VDEC, [&](const board::VideoModules& video) {
        return video.vdecSetDepth(port->u32ChnId, userDepth, queueDepth);
    });
}

extern "C" MI_S32 MI_SYS_ChnOutputPortGetBuf(const MI_SYS_ChnPort_t* port, MI_SYS_BufInfo_t* info,
                                             MI_SYS_BUF_HANDLE* handle) {
    if (port == nullptr || info == nullptr || handle == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    if (const MI_S32 ready = Ready(); ready != MI_SUCCESS) {
        return ready;
    }
    if (!Known(*port) || port->eModId != E_MI_MODULE_ID_VDEC) {
        return Err(E_MI_ERR_ILLEGAL_PARAM);
    }
    return WithVideo(E_MI_MODULE_ID_VDEC, [&](const board::VideoModules& video) {
        return video.vdecTakePicture(port->u32ChnId, info, handle);
    });
}

extern "C" MI_S32 MI_SYS_ChnOutputPortPutBuf(MI_SYS_BUF_HANDLE handle) {
    if (const MI_S32 ready = Ready(); ready != MI_SUCCESS) {
        return ready;
    }
    board::PictureStore& store = board::PictureStore::Get();
    std::unique_ptr<board::Picture> picture = store.Take(handle, board::PictureStore::From::Output);
    if (!picture) {
        return Err(E_MI_ERR_ILLEGAL_PARAM);
    }
    store.Recycle(std::move(picture));
    return MI_SUCCESS;
}

extern "C" MI_S32 MI_SYS_ChnPortInjectBuf(MI_SYS_BUF_HANDLE handle, const MI_SYS_ChnPort_t* port) {
    if (port == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    if (const MI_S32 ready = Ready(); ready != MI_SUCCESS) {
        return ready;
    }
    if (!Known(*port) || port->eModId != E_MI_MODULE_ID_DIVP) {
        return Err(E_MI_ERR_ILLEGAL_PARAM);
    }
    std::unique_ptr<board::Picture> picture =
        board::PictureStore::Get().Take(handle, board::PictureStore::From::Output);
    if (!picture) {
        return Err(E_MI_ERR_ILLEGAL_PARAM);
    }
    return WithVideo(E_MI_MODULE_ID_DIVP, [&](const board::VideoModules& video) {
        return video.divpProcess(port->u32ChnId, std::move(picture));
    });
}

extern "C" MI_S32 MI_SYS_ChnInputPortGetBuf(const MI_SYS_ChnPort_t* port, const MI_SYS_BufConf_t* conf,
                                            MI_SYS_BufInfo_t* info, MI_SYS_BUF_HANDLE* handle,
                                            MI_S32 timeoutMs) {
    if (port == nullptr || conf == nullptr || info == nullptr || handle == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    if (const MI_S32 ready = Ready(); ready != MI_SUCCESS) {
        return ready;
    }
    if (!Known(*port) || port->eModId != E_MI_MODULE_ID_DIVP || conf->eBufType != E_MI_SYS_BUFDATA_FRAME ||
        conf->stFrameCfg.ePixelFormat != E_MI_SYS_PIXEL_FRAME_YUV_SEMIPLANAR_420) {
        return Err(E_MI_ERR_ILLEGAL_PARAM);
    }
    const uint16_t width = conf->stFrameCfg.u16Width;
    const uint16_t height = conf->stFrameCfg.u16Height;
    if (const MI_S32 accepts = WithVideo(E_MI_MODULE_ID_DIVP,
                                         [&](const board::VideoModules& video) {
                                             return video.divpAcceptsInput(port->u32ChnId, width, height);
                                         });
        accepts != MI_SUCCESS) {
        return accepts;
    }
    board::PictureStore& store = board::PictureStore::Get();
    std::unique_ptr<board::Picture> picture = store.Make(width, height);
    picture->pts = conf->u64TargetPts;
    picture->fromInput = true;
    picture->port = *port;
    picture->Describe(info);
    *handle = store.Lend(std::move(picture));
    return MI_SUCCESS;
}

extern "C" MI_S32 MI_SYS_ChnInputPortPutBuf(MI_SYS_BUF_HANDLE handle, const MI_SYS_BufInfo_t* info,
                                            MI_BOOL drop) {
    if (info == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    if (const MI_S32 ready = Ready(); ready != MI_SUCCESS) {
        return ready;
    }
    board::PictureStore& store = board::PictureStore::Get();
    std::unique_ptr<board::Picture> picture = store.Take(handle, board::PictureStore::From::Input);
    if (!picture) {
        return Err(E_MI_ERR_ILLEGAL_PARAM);
    }
    if (drop) {
        store.Recycle(std::move(picture));
        return MI_SUCCESS;
    }
    picture->pts = info->u64Pts;
    const MI_U32 channel = picture->port.u32ChnId;
    return WithVideo(E_MI_MODULE_ID_DIVP, [&](const board::VideoModules& video) {
        return video.divpProcess(channel, std::move(picture));
    });
}
