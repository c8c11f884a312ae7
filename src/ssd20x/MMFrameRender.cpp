#include "ssd20x/MMFrameRender.h"

#include <algorithm>
#include <utility>

#include "base/Log.h"

VELTO_LOG_MODULE("mmdisp")

MMFrameRender::MMFrameRender(std::string name, RenderCallback render, EosCallback eos, StepCallback stepped)
    : m_name(std::move(name)),
      m_eos(std::move(eos)),
      m_render(std::move(render)),
      m_stepped(std::move(stepped)) {}

MMFrameRender::~MMFrameRender() {
    Stop();
}

bool MMFrameRender::Start(int64_t startPoint, FrameDurations* durations, FrameSyncCtx* sync,
                          MMFrameQue* queue, MMFrameSink* sink) {
    if (m_task) {
        return false;
    }
    m_startPoint = startPoint;
    m_durations = durations;
    m_sync = sync;
    m_queue = queue;
    m_sink = sink;
    m_preroll = true;
    m_restartClock = false;
    VT_AutoLock lock(m_taskLock);
    m_task = std::make_unique<MMFrameRunner>(
        m_name, [this] { return RenderSlice(); }, [this] { return NeedMoreFrames(); });
    m_task->TaskStart();
    return true;
}

bool MMFrameRender::Pause() {
    if (!m_task) {
        return false;
    }
    m_task->TaskPause();
    return true;
}

bool MMFrameRender::Resume() {
    return Go(false);
}

bool MMFrameRender::Step() {
    return Go(true);
}

bool MMFrameRender::Go(bool step) {
    if (!m_task) {
        return false;
    }
    {
        VT_AutoLock lock(m_stepLock);
        m_stepping = step;
        ForgoStepPicture();
    }
    m_task->TaskResume();
    return true;
}

void MMFrameRender::Flushed() {
    m_eosHandled = false;
    m_preroll = true;
    m_restartClock = false;
    VT_AutoLock lock(m_stepLock);
    ForgoStepPicture();
    if (m_stepping) {
        m_stepping = false;
        m_task->TaskPause();
    }
}

void MMFrameRender::ForgoStepPicture() {
    if (m_stepOwed) {
        m_stepOwed = false;
        m_sink->ForgoOwed();
    }
}

bool MMFrameRender::WaitsForFrames() {
    return m_queue != nullptr && ((m_preroll && NeedMoreFrames()) || m_stepping);
}

bool MMFrameRender::Stop() {
    if (m_task) {
        m_task->TaskStop();
        VT_AutoLock lock(m_taskLock);
        m_task.reset();
    }
    return true;
}

void MMFrameRender::FramesQueued() {
    m_arrivals.fetch_add(1);
    VT_AutoLock lock(m_taskLock);
    if (m_task && (m_stepping || m_awaitingFrame || (m_preroll && !NeedMoreFrames()))) {
        m_task->Wake();
    }
}

bool MMFrameRender::NeedMoreFrames() {
    if (m_queue->IsLastEOS()) {
        return false;
    }
    const int32_t capacity = m_queue->GetCapacity();
    const int32_t preroll = capacity >= 2 && capacity <= 8 ? capacity - 2 : 6;
    return m_queue->GetCount() < preroll;
}

bool MMFrameRender::RenderSlice() {
    if (m_stepping) {
        // A step shows the first picture decoded: what the display's pre-roll waits for is a lead for
        // playing on, and a step holds its picture wherever the pre-roll stands.
        StepSlice();
        return true;
    }
    if (m_preroll) {
        if (NeedMoreFrames()) {
            m_task->TaskSleep(m_durations->half);
            return true;
        }
        m_preroll = false;
    }
    if (m_restartClock.exchange(false)) {
        // The held picture has been on the panel all through the pause, longer than its own duration: the
        // next falls due as the display resumes.
        m_sync->Rebase(m_heldTime + m_heldDuration, false, false);
    }
    MMFramePtr frame = WaitNxtSync();
    if (frame == nullptr) {
        frame = WaitNxtFrm();
    }
    if (frame != nullptr) {
        HandleFrame(std::move(frame));
    }
    return true;
}

MMFramePtr MMFrameRender::WaitNxtSync() {
    VT_ASSERT(m_task.get());
    while (m_task->ShouldContinueWork()) {
        const int64_t stc = m_sync->Elapsed();
        const int64_t next = m_sync->NextDisplay();
        if (stc >= next) {
            m_sync->Sync(next);
            return m_queue->Pop();
        }
        const int64_t diff = next - stc;
        m_sync->Sync(stc);
        const int64_t sleep = std::max(std::min(diff, m_durations->twice.load()), m_durations->half.load());
        VLOG_LOG("%s SysSTC Offt[%lld], NextDsp[%lld], Diff[%lld] Sleep %lld\n", m_name.c_str(),
                 (long long)stc, (long long)next, (long long)diff, (long long)sleep);
        m_task->TaskSleep(sleep);
    }
    return nullptr;
}

// A frame is due and none is queued: the wait is a poll of the queue, which the decoder's next frame ends
// early. A frame taken up only at the poll's next look would start the display's clock late (after a
// pause, the placeholder's) and leave the stream behind the other one for as long.
MMFramePtr MMFrameRender::WaitNxtFrm() {
    VT_ASSERT(m_task.get());
    while (m_task->ShouldContinueWork()) {
        const uint64_t seen = m_arrivals.load();
        if (!m_queue->IsEmpty()) {
            break;
        }
        const int64_t stc = m_sync->Elapsed();
        const int64_t next = m_sync->NextDisplay();
        const int64_t late = stc - next;
        const int64_t sleep =
            late > m_durations->twice ? m_durations->twice.load() : m_durations->half.load();
        VLOG_LOG("%s SysSTC Offt[%lld], NextDsp[%lld], Diff[%lld] Sleep %lld\n", m_name.c_str(),
                 (long long)stc, (long long)next, (long long)late, (long long)sleep);
        m_awaitingFrame = true;
        m_task->TaskSleepUnlessCounted(sleep, m_arrivals, seen);
        m_awaitingFrame = false;
    }
    return m_task->ShouldContinueWork() ? m_queue->Pop() : nullptr;
}

void MMFrameRender::HandleFrame(MMFramePtr frame) {
    VLOG_LOG("%s handle frame: [%lld -> %lld], eos(%d), dbrk(%d), sbrk(%d)\n", m_name.c_str(),
             (long long)frame->GetPTS(), (long long)(frame->GetPTS() + frame->GetDuration()), frame->IsEOS(),
             frame->IsDecoderBreak(), frame->IsStreamBreak());
    if (frame->IsEOS()) {
        HandleEOS();
    } else if (frame->IsNormal()) {
        const bool late = m_sync->Elapsed() - m_sync->NextDisplay() > m_durations->twice;
        if (late && m_queue->IsEmpty()) {
            // Dropping catches up only with frames already queued. With none behind it, the frames that
            // follow at the decoder's pace would each be as late, and none would be shown until the
            // decoder saw a break of its own: the display clock starts afresh at this one instead.
            VLOG_DBG("%s late frame [%lld] with none behind it: restart the clock\n", m_name.c_str(),
                     (long long)frame->GetPTS());
            m_sync->Rebase(frame->GetPTS(), false, false);
            OutputFrame(std::move(frame), false);
        } else {
            OutputFrame(std::move(frame), late);
        }
    } else {
        m_sync->Rebase(frame->GetPTS(), frame->IsDecoderBreak(), frame->IsStreamBreak());
    }
}

int64_t MMFrameRender::DurationOf(const MMFrame& frame) const {
    // A container that gives packets no duration leaves the stream's own to pace the display.
    return frame.GetDuration() > 0 ? frame.GetDuration() : m_durations->duration.load();
}

void MMFrameRender::OutputFrame(MMFramePtr frame, bool late) {
    const int64_t t = frame->GetPTS();
    const int64_t d = DurationOf(*frame);
    const bool beforeStart = t + d < m_startPoint;
    if (beforeStart) {
        VLOG_DBG("%s Drop frames [%lld + %lld] before start point %lld\n", m_name.c_str(), (long long)t,
                 (long long)d, (long long)m_startPoint);
    }
    const bool dropped = late || beforeStart;
    VLOG_DBG("%s TimeGap[%lld/%lld] %s frame: [%lld -> %lld]\n", m_name.c_str(),
             (long long)m_sync->SinceNext(t), (long long)m_sync->SinceLast(t), dropped ? "drop" : "disp",
             (long long)t, (long long)(t + d));
    if (!dropped) {
        // A sink that answers true has taken the frame; one that refuses it leaves it here.
        MMFrame* offered = frame.release();
        if (!m_sink->Output(offered)) {
            frame.reset(offered);
        }
    }
    m_render(t, dropped);
    m_sync->SetLast(t, d);
    m_sync->Sync(t);
}

void MMFrameRender::StepSlice() {
    if (AwaitOwedPicture()) {
        return;
    }
    MMFramePtr frame = m_queue->Pop();
    if (frame == nullptr) {
        m_task->TaskSleep(m_durations->half);
        return;
    }
    if (frame->IsEOS()) {
        HandleEOS();
        EndStep();
        return;
    }
    if (!frame->IsNormal()) {
        HandleFrame(std::move(frame));
        return;
    }
    const int64_t t = frame->GetPTS();
    const int64_t d = DurationOf(*frame);
    OutputFrame(std::move(frame), false);
    m_heldTime = t;
    m_heldDuration = d;
    if (m_sink->Showed()) {
        m_restartClock = true;
        EndStep();
        return;
    }
    if (m_sink->Owes()) {
        // The next frame's token would show this one's picture, a frame late from then on: the step waits
        // for this one's instead.
        VT_AutoLock lock(m_stepLock);
        m_stepOwed = true;
        if (!m_stepping) {
            ForgoStepPicture();  // resumed or flushed meanwhile
        }
    }
}

bool MMFrameRender::AwaitOwedPicture() {
    {
        VT_AutoLock lock(m_stepLock);
        if (!m_stepOwed) {
            return false;
        }
        if (m_sink->ShowOwed()) {
            m_stepOwed = false;
            m_restartClock = true;
            EndStepLocked();
            return true;
        }
    }
    m_task->TaskSleep(m_durations->half);  // each frame the decoder queues ends the nap
    return true;
}

void MMFrameRender::EndStep() {
    VT_AutoLock lock(m_stepLock);
    EndStepLocked();
}

void MMFrameRender::EndStepLocked() {
    if (!m_stepping) {
        return;  // resumed or flushed meanwhile: nothing is held
    }
    m_stepping = false;
    m_task->TaskPause();
    VLOG_DBG("%s stepped\n", m_name.c_str());
    if (m_stepped) {
        m_stepped();
    }
}

void MMFrameRender::HandleEOS() {
    if (!m_eosHandled) {
        VLOG_DBG("Display EOS\n");
        m_eos();
        m_eosHandled = true;
    }
}
