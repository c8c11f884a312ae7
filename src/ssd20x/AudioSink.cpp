#include "ssd20x/AudioSink.h"

#include <algorithm>

#include "base/Log.h"
#include "mi_ao.h"
#include "ssd20x/SSDOutput.h"

VELTO_LOG_MODULE("mmplat")

namespace {

constexpr MI_AUDIO_DEV kAoDev = 0;
constexpr MI_AO_CHN kAoChn = 0;
constexpr size_t kChunkBytes = 25000;
constexpr MI_S32 kSendTimeoutMs = 128;
constexpr MI_S32 kBufferFull = MI_S32(0xA005200D);

}  // namespace

AudioSink::AudioSink() {
    SSD_AOUT_Init();
}

AudioSink::~AudioSink() {
    SSD_AOUT_Deinit();
}

bool AudioSink::Output(MMFrame* frame) {
    VLOG_INF("Output %s frame: type:%d, PTS:%lld, DUR:%lld\n", frame->GetName(), int(frame->GetKind()),
             (long long)frame->GetPTS(), (long long)frame->GetDuration());
    const MMFramePtr owned(frame);  // every frame is the sink's
    if (frame->GetData() == nullptr) {
        VLOG_OUT("No data!!\n");
        return true;
    }
    const uint8_t* pcm = frame->GetData();
    const size_t size = size_t(frame->GetSize());
    for (size_t done = 0; done < size;) {
        const size_t chunk = std::min(kChunkBytes, size - done);
        MI_AUDIO_Frame_t record{};
        record.apVirAddr[0] = const_cast<uint8_t*>(pcm + done);
        record.u32Len = MI_U32(chunk);
        MI_S32 result;
        // A full output takes the same chunk again, until the stream stops.
        while ((result = MI_AO_SendFrame(kAoDev, kAoChn, &record, kSendTimeoutMs)) == kBufferFull &&
               !m_aborted) {
        }
        if (result == kBufferFull) {
            break;
        }
        if (result != MI_SUCCESS) {
            VLOG_ERR("[Warning]: MI_AO_SendFrame fail, error is 0x%x: \n", unsigned(result));
        }
        done += chunk;
    }
    return true;
}

bool AudioSink::SetVolume(int db) {
    if (db > 30 || db < -60) {
        VLOG_ERR("VolumeDb is out of limit!!\n ");
        db = std::clamp(db, -60, 30);
    }
    const MI_S32 result = MI_AO_SetVolume(kAoDev, db);
    if (result != MI_SUCCESS) {
        VLOG_ERR("SetVolume fail!! err is %d\n", result);
        return false;
    }
    return true;
}

bool AudioSink::GetVolume(int* db) {
    MI_S32 value = 0;
    const MI_S32 result = MI_AO_GetVolume(kAoDev, &value);
    if (result != MI_SUCCESS) {
        VLOG_ERR("GetVolume fail!! err is %d\n", result);
        return false;
    }
    *db = value;
    return true;
}

bool AudioSink::SetVolMute(bool mute) {
    const MI_S32 result = MI_AO_SetMute(kAoDev, mute);
    if (result != MI_SUCCESS) {
        VLOG_ERR("SetVolMute fail!! err is %d\n", result);
        return false;
    }
    return true;
}

bool AudioSink::GetVolMute(bool* mute) {
    MI_BOOL value = false;
    const MI_S32 result = MI_AO_GetMute(kAoDev, &value);
    if (result != MI_SUCCESS) {
        VLOG_ERR("GetVolMute fail!! err is %d\n", result);
        return false;
    }
    *mute = value != 0;
    return true;
}
