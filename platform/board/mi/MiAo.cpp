// MI AO: the audio output, over the board's sound ring, which the board plays at its real rate.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "BoardLink.h"
#include "MiSys.h"
#include "mi_ao.h"

namespace {

constexpr MI_S32 Err(MI_ErrReason_e reason) {
    return MI_DEF_ERR(E_MI_MODULE_ID_AO, reason);
}

constexpr MI_U32 kRates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr auto kLongestNap = std::chrono::milliseconds(5);

struct Device {
    bool attrSet = false;
    bool enabled = false;
    bool channelEnabled = false;
    bool muted = false;
    MI_AUDIO_Attr_t attr{};
};

std::mutex g_mutex;  // guards g_device
Device g_device;
std::mutex g_sendMutex;  // one writer of the ring at a time

MI_U32 Channels(const MI_AUDIO_Attr_t& attr) {
    return attr.eSoundmode == E_MI_AUDIO_SOUND_MODE_STEREO ? 2 : 1;
}

bool ValidAttr(const MI_AUDIO_Attr_t& attr) {
    return std::find(std::begin(kRates), std::end(kRates), MI_U32(attr.eSamplerate)) != std::end(kRates) &&
           attr.eBitwidth == E_MI_AUDIO_BIT_WIDTH_16 && attr.eWorkmode == E_MI_AUDIO_MODE_I2S_MASTER &&
           (attr.eSoundmode == E_MI_AUDIO_SOUND_MODE_MONO ||
            attr.eSoundmode == E_MI_AUDIO_SOUND_MODE_STEREO) &&
           attr.u32FrmNum > 0 && attr.u32PtNumPerFrm > 0;
}

// Runs `step` on the device under its lock, after the checks that every call shares.
template <typename Step>
MI_S32 WithDevice(MI_AUDIO_DEV dev, Step step) {
    if (dev != 0) {
        return Err(E_MI_ERR_INVALID_DEVID);
    }
    board::BoardLink* link = board::BoardLink::Get();
    if (link == nullptr || !board::MiSysOpen()) {
        return Err(E_MI_ERR_SYS_NOTREADY);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    return step(g_device, *link);
}

int32_t CallSound(board::BoardLink& link, board::Op op, int32_t rate = 0, int32_t channels = 0) {
    board::Request request{};
    request.op = op;
    request.a[0] = rate;
    request.a[1] = channels;
    board::Reply reply{};
    return link.Call(request, &reply) ? reply.status : -EPIPE;
}

// Copies `count` samples into the ring at the written count, or silence for a null source.
void Write(board::BoardLink& link, const int16_t* samples, uint64_t count) {
    board::SoundState& sound = link.shared().sound;
    auto* ring = reinterpret_cast<int16_t*>(link.base() + board::kSoundRingOffset);
    const uint64_t written = sound.written.load(std::memory_order_relaxed);
    for (uint64_t done = 0; done < count;) {
        const uint64_t at = (written + done) % board::kSoundRingSamples;
        const uint64_t run = std::min(count - done, board::kSoundRingSamples - at);
        if (samples != nullptr) {
            memcpy(ring + at, samples + done, run * sizeof(int16_t));
        } else {
            memset(ring + at, 0, run * sizeof(int16_t));
        }
        done += run;
    }
    sound.written.store(written + count, std::memory_order_release);
}

}  // namespace

extern "C" {

MI_S32 MI_AO_SetPubAttr(MI_AUDIO_DEV dev, const MI_AUDIO_Attr_t* attr) {
    if (attr == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    return WithDevice(dev, [&](Device& d, board::BoardLink&) {
        if (d.enabled) {
            return Err(E_MI_ERR_NOT_PERM);
        }
        if (!ValidAttr(*attr)) {
            return Err(E_MI_ERR_ILLEGAL_PARAM);
        }
        d.attr = *attr;
        d.attrSet = true;
        return MI_SUCCESS;
    });
}

MI_S32 MI_AO_GetPubAttr(MI_AUDIO_DEV dev, MI_AUDIO_Attr_t* attr) {
    if (attr == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    return WithDevice(dev, [&](Device& d, board::BoardLink&) {
        if (!d.attrSet) {
            return Err(E_MI_ERR_NOT_CONFIG);
        }
        *attr = d.attr;
        return MI_SUCCESS;
    });
}

MI_S32 MI_AO_Enable(MI_AUDIO_DEV dev) {
    return WithDevice(dev, [](Device& d, board::BoardLink& link) {
        if (d.enabled) {
            return MI_SUCCESS;
        }
        if (!d.attrSet) {
            return Err(E_MI_ERR_NOT_CONFIG);
        }
        const int32_t status =
            CallSound(link, board::Op::SoundStart, int32_t(d.attr.eSamplerate), int32_t(Channels(d.attr)));
        if (status != 0) {
            return status == -EBUSY ? Err(E_MI_ERR_BUSY) : Err(E_MI_ERR_FAILED);
        }
        d.enabled = true;
        return MI_SUCCESS;
    });
}

MI_S32 MI_AO_Disable(MI_AUDIO_DEV dev) {
    return WithDevice(dev, [](Device& d, board::BoardLink& link) {
        if (d.channelEnabled) {
            return Err(E_MI_ERR_BUSY);
        }
        if (d.enabled) {
            CallSound(link, board::Op::SoundStop);
        }
        d.enabled = false;
        return MI_SUCCESS;
    });
}

MI_S32 MI_AO_EnableChn(MI_AUDIO_DEV dev, MI_AO_CHN chn) {
    if (chn != 0) {
        return Err(E_MI_ERR_INVALID_CHNID);
    }
    return WithDevice(dev, [](Device& d, board::BoardLink&) {
        if (!d.enabled) {
            return Err(E_MI_ERR_NOT_PERM);
        }
        d.channelEnabled = true;
        return MI_SUCCESS;
    });
}

MI_S32 MI_AO_DisableChn(MI_AUDIO_DEV dev, MI_AO_CHN chn) {
    if (chn != 0) {
        return Err(E_MI_ERR_INVALID_CHNID);
    }
    return WithDevice(dev, [](Device& d, board::BoardLink&) {
        d.channelEnabled = false;
        return MI_SUCCESS;
    });
}

MI_S32 MI_AO_SendFrame(MI_AUDIO_DEV dev, MI_AO_CHN chn, const MI_AUDIO_Frame_t* data, MI_S32 timeoutMs) {
    if (chn != 0) {
        return Err(E_MI_ERR_INVALID_CHNID);
    }
    if (data == nullptr || (data->apVirAddr[0] == nullptr && data->u32Len > 0)) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    uint64_t capacity = 0, rate = 0, channels = 0;
    bool muted = false;
    board::BoardLink* link = nullptr;
    const MI_S32 ready = WithDevice(dev, [&](Device& d, board::BoardLink& l) {
        if (!d.channelEnabled) {
            return Err(E_MI_ERR_NOT_PERM);
        }
        if (data->eBitwidth != E_MI_AUDIO_BIT_WIDTH_16) {
            return Err(E_MI_ERR_NOT_SUPPORT);
        }
        channels = Channels(d.attr);
        capacity = uint64_t{d.attr.u32FrmNum} * d.attr.u32PtNumPerFrm * channels;
        rate = d.attr.eSamplerate;
        muted = d.muted;
        link = &l;
        return MI_SUCCESS;
    });
    if (ready != MI_SUCCESS) {
        return ready;
    }
    const uint64_t count = data->u32Len / sizeof(int16_t) / channels * channels;
    std::lock_guard<std::mutex> lock(g_sendMutex);
    board::SoundState& sound = link->shared().sound;
    // A frame is taken while the buffer has room, so that a frame larger than the buffer still goes in.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (;;) {
        const uint64_t queued = sound.written.load() - sound.played.load(std::memory_order_acquire);
        if (queued < capacity) {
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (timeoutMs >= 0 && now >= deadline) {
            return Err(E_MI_ERR_BUF_FULL);
        }
        // Nap until about one sample of room is played, no longer than the deadline allows.
        auto nap = std::min<std::chrono::steady_clock::duration>(
            kLongestNap,
            std::chrono::microseconds((queued - capacity + channels) * 1000000 / (rate * channels)));
        if (timeoutMs >= 0) {
            nap = std::min(nap, deadline - now);
        }
        std::this_thread::sleep_for(nap);
    }
    Write(*link, muted ? nullptr : static_cast<const int16_t*>(data->apVirAddr[0]), count);
    return MI_SUCCESS;
}

MI_S32 MI_AO_SetVolume(MI_AUDIO_DEV dev, MI_S32 volumeDb) {
    return WithDevice(dev, [&](Device&, board::BoardLink& link) {
        if (volumeDb < board::kMinVolumeDb || volumeDb > board::kMaxVolumeDb) {
            return Err(E_MI_ERR_ILLEGAL_PARAM);
        }
        link.shared().sound.volumeDb = volumeDb;
        return MI_SUCCESS;
    });
}

MI_S32 MI_AO_GetVolume(MI_AUDIO_DEV dev, MI_S32* volumeDb) {
    if (volumeDb == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    return WithDevice(dev, [&](Device&, board::BoardLink& link) {
        *volumeDb = link.shared().sound.volumeDb;
        return MI_SUCCESS;
    });
}

MI_S32 MI_AO_SetMute(MI_AUDIO_DEV dev, MI_BOOL enable) {
    return WithDevice(dev, [&](Device& d, board::BoardLink&) {
        d.muted = enable != 0;
        return MI_SUCCESS;
    });
}

MI_S32 MI_AO_GetMute(MI_AUDIO_DEV dev, MI_BOOL* enable) {
    if (enable == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    return WithDevice(dev, [&](Device& d, board::BoardLink&) {
        *enable = d.muted;
        return MI_SUCCESS;
    });
}

}  // extern "C"
