#pragma once

/// The whole path of one elementary stream: samples pushed by the player are queued, decoded on the
/// stream's decoder thread at the pace of their decoding times, queued as frames, and shown or played on
/// its display thread at the pace of their time stamps.
///
/// The player's thread sets it up, starts, pauses, stops and flushes it (under the decoder's lock); the
/// injector thread pushes samples and reads the queue's room. This object's lock guards only the end flag
/// and the current time, and is never held while another lock is taken or a callback runs.

#include <functional>
#include <memory>
#include <string>

#include "base/Lock.h"
#include "ssd20x/FrameDurations.h"
#include "ssd20x/FrameSyncCtx.h"
#include "ssd20x/MMDecodTask.h"
#include "ssd20x/MMFrameDcod.h"
#include "ssd20x/MMFrameQue.h"
#include "ssd20x/MMFrameRender.h"
#include "ssd20x/MMFrameSink.h"
#include "ssd20x/MMSampleQue.h"
#include "ssd20x/MMStreamSync.h"

enum StreamEvent : int { kStreamDecodeError = 0, kStreamEnded = 1, kStreamPictureShown = 2 };

class MMStreamDcod : public MMStreamSync {
public:
    using EventCallback = std::function<void(int)>;

    MMStreamDcod(int32_t id, const std::string& name, int64_t frameDuration, int32_t sampleBytes,
                 int32_t frameCount);
    ~MMStreamDcod() override;

    /// Makes the frame decoder for the stream's codec; false when there is none or no sink.
    bool Init(int tag, MMFrameSink* sink, EventCallback callback, const void* codec);
    bool IsInited();
    bool Start(int64_t startPoint);
    bool Pause();
    bool Resume();
    bool Stop();
    /// Paused: decodes on, at the pace of the samples' times, until the display's pre-roll is queued, and
    /// holds there. With `showPicture` the first picture is put on the panel as soon as it is decoded, and
    /// reported as kStreamPictureShown (also when the stream ends first); the decoder then goes on to the
    /// pre-roll. `Resume` plays on from there; a flush or a stop ends it unreported.
    bool Preview(bool showPicture);
    bool Flush();
    bool SetEOS();
    bool IsEOS();
    bool PushSample(MMSamplePtr sample);
    bool GetBufferStatus(int32_t& capacity, int32_t& free);
    bool GetCurrentPTS(int64_t& pts);

    void OnSyncPTS(int32_t stream, int64_t time) override;
    void OnRebaseSTC(int32_t stream, int64_t time, bool decoderBreak, bool streamBreak) override;

private:
    MMSamplePtr SampleSourceCB();
    bool DecodeWorkCB(MMSample& sample, MMFramePtr& frame);
    void DecodeFrameCB(MMSamplePtr sample, std::list<MMFramePtr>& frames);
    void DecodeErrorCB(MMSamplePtr sample);
    void FrameRenderCB(int64_t time, bool dropped);
    void FrameEosCB();
    void StepCB();
    /// The preview has what it waits for: the decoder holds, unless playback resumed meanwhile.
    void EndPreview();

    const std::string m_name;
    const int64_t m_frameDuration;
    std::atomic<bool> m_inited{false};
    VT_Mutex m_lock;  // guards the two below
    bool m_eosDisplayed = false;
    int64_t m_currentTime = -1;
    VT_Mutex m_previewLock;  // guards m_previewing, and orders its end against a resume
    bool m_previewing = false;
    MMSampleQue m_samples;
    MMFrameQue m_frames;
    FrameDurations m_durations;
    FrameSyncCtx m_sync;
    MMFrameRender m_render;
    MMDecodTask m_task;
    MMFrameSink* m_sink = nullptr;  // not owned
    std::unique_ptr<MMFrameDcod> m_dcod;
    EventCallback m_callback;
};
