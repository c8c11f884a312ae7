#pragma once

/// The display side of one stream: its thread waits for a pre-roll of frames, then takes each frame when
/// it falls due on the display clock, drops those too late or before the start point, hands the others to
/// the sink, restarts the clock at every placeholder and reports the end of the stream once. A late frame
/// with no other queued behind it is shown, and restarts the clock, since dropping it would catch up
/// with nothing.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "base/Lock.h"
#include "ssd20x/FrameDurations.h"
#include "ssd20x/FrameSyncCtx.h"
#include "ssd20x/MMFrameQue.h"
#include "ssd20x/MMFrameRunner.h"
#include "ssd20x/MMFrameSink.h"

class MMFrameRender {
public:
    using RenderCallback = std::function<void(int64_t time, bool dropped)>;
    using EosCallback = std::function<void()>;

    MMFrameRender(std::string name, RenderCallback render, EosCallback eos);
    ~MMFrameRender();

    /// False while running. Nothing passed is owned.
    bool Start(int64_t startPoint, FrameDurations* durations, FrameSyncCtx* sync, MMFrameQue* queue,
               MMFrameSink* sink);
    bool Pause();
    bool Resume();
    bool Stop();
    /// From the decoder's thread, after it queued frames: a display waiting for its pre-roll starts as soon
    /// as the pre-roll is there, not at the end of its nap.
    void FramesQueued();
    /// After a flush: the end of the stream is to be reported again, and the display waits for its
    /// pre-roll again, so that the hardware decoder is as far ahead of it as at the start.
    void Flushed() {
        m_eosHandled = false;
        m_preroll = true;
    }

private:
    bool RenderSlice();
    bool NeedMoreFrames();
    MMFramePtr WaitNxtSync();
    MMFramePtr WaitNxtFrm();
    void HandleFrame(MMFramePtr frame);
    void OutputFrame(MMFramePtr frame, bool late);
    void HandleEOS();

    std::atomic<bool> m_eosHandled{false};
    std::atomic<bool> m_preroll{true};
    int64_t m_startPoint = 0;
    const std::string m_name;
    EosCallback m_eos;
    RenderCallback m_render;
    FrameSyncCtx* m_sync = nullptr;
    FrameDurations* m_durations = nullptr;
    MMFrameSink* m_sink = nullptr;
    MMFrameQue* m_queue = nullptr;
    VT_Mutex m_taskLock;  // guards m_task against FramesQueued; the display thread itself reads it freely
    std::unique_ptr<MMFrameRunner> m_task;
};
