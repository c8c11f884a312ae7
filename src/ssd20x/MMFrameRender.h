#pragma once

/// The display side of one stream: its thread waits for a pre-roll of frames, then takes each frame when
/// it falls due on the display clock, drops those too late or before the start point, hands the others to
/// the sink, restarts the clock at every placeholder and reports the end of the stream once. A late frame
/// with no other queued behind it is shown, and restarts the clock, since dropping it would catch up
/// with nothing. Paused, it can step: show the next picture and hold it, so that a paused seek shows
/// where it landed; the clock then starts afresh after that picture when the display resumes.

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
    /// A step is over: its picture is on the panel, or the stream ended first. Called on the display
    /// thread, under the lock that `Resume` and `Flushed` take, so that it never comes after them.
    using StepCallback = std::function<void()>;

    MMFrameRender(std::string name, RenderCallback render, EosCallback eos, StepCallback stepped = nullptr);
    ~MMFrameRender();

    /// False while running. Nothing passed is owned.
    bool Start(int64_t startPoint, FrameDurations* durations, FrameSyncCtx* sync, MMFrameQue* queue,
               MMFrameSink* sink);
    bool Pause();
    /// Also ends a step that is not over: the display plays on.
    bool Resume();
    bool Stop();
    /// Paused: takes the frames as they come, whether due or not, until one puts its picture on the panel,
    /// and pauses again on it. A token whose picture is still in the decoder is waited for, not passed
    /// over. The step waits for no pre-roll: a display after a start or a flush waits for it as it plays on.
    bool Step();
    /// From the decoder's thread, after it queued frames: a display waiting for its pre-roll starts as soon
    /// as the pre-roll is there, not at the end of its nap.
    void FramesQueued();
    /// After a flush: the end of the stream is to be reported again, and the display waits for its
    /// pre-roll again, so that the hardware decoder is as far ahead of it as at the start. A step not over
    /// ends unreported, paused as before it.
    void Flushed();
    /// True while the display waits for its pre-roll or a step's picture: the frames it waits for are not
    /// due yet by any clock.
    bool WaitsForFrames();

private:
    bool RenderSlice();
    bool NeedMoreFrames();
    MMFramePtr WaitNxtSync();
    MMFramePtr WaitNxtFrm();
    void HandleFrame(MMFramePtr frame);
    /// How long the frame is shown: its own duration, or the stream's where it has none.
    int64_t DurationOf(const MMFrame& frame) const;
    void OutputFrame(MMFramePtr frame, bool late);
    void HandleEOS();
    /// Runs the display on, to the next picture only when `step`.
    bool Go(bool step);
    void StepSlice();
    /// While the step's frame waits for its picture: shows it once it has come, else naps; false when no
    /// picture is owed.
    bool AwaitOwedPicture();
    /// A picture owed to a step's frame is let go: m_stepLock held.
    void ForgoStepPicture();
    void EndStep();
    void EndStepLocked();

    std::atomic<bool> m_eosHandled{false};
    std::atomic<bool> m_preroll{true};
    std::atomic<bool> m_restartClock{false};  // a step held a picture: the clock restarts there on resume
    int64_t m_heldTime = 0;  // the held picture's time stamp and duration; display thread only
    int64_t m_heldDuration = 0;
    int64_t m_startPoint = 0;
    const std::string m_name;
    EosCallback m_eos;
    RenderCallback m_render;
    StepCallback m_stepped;
    FrameSyncCtx* m_sync = nullptr;
    FrameDurations* m_durations = nullptr;
    MMFrameSink* m_sink = nullptr;
    MMFrameQue* m_queue = nullptr;
    VT_Mutex m_taskLock;  // guards m_task against FramesQueued; the display thread itself reads it freely
    std::unique_ptr<MMFrameRunner> m_task;
    std::atomic<uint64_t> m_arrivals{0};       // FramesQueued calls: what the display saw before it waits
    std::atomic<bool> m_awaitingFrame{false};  // the display waits for a frame in an empty queue
    VT_Mutex m_stepLock;  // guards the two below and orders the step's end against a resume or a flush
    std::atomic<bool> m_stepping{false};  // read unlocked by the display thread and FramesQueued
    bool m_stepOwed = false;              // the step's frame is on the sink, its picture still to come
};
