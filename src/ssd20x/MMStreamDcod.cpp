#include "ssd20x/MMStreamDcod.h"

#include <memory>
#include <utility>

#include "base/Log.h"
#include "media/MMSampleCorrupt.h"
#include "media/MMSampleEOS.h"

VELTO_LOG_MODULE("mmdcod")

MMStreamDcod::MMStreamDcod(int32_t id, const std::string& name, int64_t frameDuration, int32_t sampleBytes,
                           int32_t frameCount)
    : m_name(name),
      m_frameDuration(frameDuration),
      m_samples(sampleBytes),
      m_frames(frameCount),
      m_sync(id, this),
      m_render(
          name + "-display", [this](int64_t time, bool dropped) { FrameRenderCB(time, dropped); },
          [this] { FrameEosCB(); }, [this] { StepCB(); }),
      m_task(
          name + "-decoder", frameDuration, [this] { return SampleSourceCB(); },
          [this](MMSample& s, MMFramePtr& f) { return DecodeWorkCB(s, f); },
          [this](MMSamplePtr s, std::list<MMFramePtr>& frames) { DecodeFrameCB(std::move(s), frames); },
          [this](MMSamplePtr s) { DecodeErrorCB(std::move(s)); }) {
    m_durations.Set(frameDuration, 25);
}

MMStreamDcod::~MMStreamDcod() {
    if (m_inited) {
        Stop();
    }
}

bool MMStreamDcod::Init(int tag, MMFrameSink* sink, EventCallback callback, const void* codec) {
    if (m_inited) {
        return true;
    }
    m_sink = sink;
    m_callback = std::move(callback);
    m_dcod.reset(CreateFrameDecoder(m_name.c_str(), m_frameDuration, codec));
    m_inited = m_sink != nullptr && m_dcod != nullptr;
    return m_inited;
}

bool MMStreamDcod::IsInited() {
    return m_inited;
}

bool MMStreamDcod::Start(int64_t startPoint) {
    if (!m_inited) {
        return false;
    }
    {
        VT_AutoLock lock(m_lock);
        m_eosDisplayed = false;
    }
    VT_ASSERT(m_dcod.get());
    VT_ASSERT(m_sink);
    m_render.Start(startPoint, &m_durations, &m_sync, &m_frames, m_sink);
    m_task.TaskStart();
    return true;
}

bool MMStreamDcod::Pause() {
    if (!m_inited) {
        return false;
    }
    m_render.Pause();
    m_task.TaskPause();
    return true;
}

bool MMStreamDcod::Resume() {
    if (!m_inited) {
        return false;
    }
    {
        VT_AutoLock lock(m_previewLock);
        m_previewing = false;
    }
    m_render.Resume();
    m_task.TaskResume();
    return true;
}

bool MMStreamDcod::Stop() {
    if (!m_inited) {
        return false;
    }
    {
        VT_AutoLock lock(m_previewLock);
        m_previewing = false;
    }
    m_render.Stop();
    m_dcod->Interrupt();  // a decode that waits must not hold up the join below
    m_task.TaskStop();
    m_frames.Flush();
    m_samples.Flush();
    m_dcod.reset();
    m_sink = nullptr;
    m_inited = false;  // no decoder is left: nothing more can be queued
    VT_AutoLock lock(m_lock);
    m_eosDisplayed = false;
    return true;
}

bool MMStreamDcod::Preview(bool showPicture) {
    if (!m_inited) {
        return false;
    }
    {
        VT_AutoLock lock(m_previewLock);
        m_previewing = true;
    }
    if (showPicture) {
        m_render.Step();
    }
    m_task.TaskResume();
    return true;
}

void MMStreamDcod::EndPreview() {
    VT_AutoLock lock(m_previewLock);
    if (m_previewing) {
        m_previewing = false;
        m_task.TaskPause();
    }
}

bool MMStreamDcod::Flush() {
    if (!m_inited) {
        return false;
    }
    EndPreview();  // paused before it, the decoder is paused again
    m_samples.Flush();
    m_frames.Flush();
    m_samples.PushBack(std::make_unique<MMSampleCorrupt>());
    m_render.Flushed();
    VT_AutoLock lock(m_lock);
    m_eosDisplayed = false;
    return true;
}

bool MMStreamDcod::SetEOS() {
    if (!m_inited) {
        return false;
    }
    m_samples.PushBack(std::make_unique<MMSampleEOS>());
    return true;
}

bool MMStreamDcod::IsEOS() {
    VT_AutoLock lock(m_lock);
    return m_eosDisplayed;
}

bool MMStreamDcod::PushSample(MMSamplePtr sample) {
    // A stream that is not set up keeps nothing: no thread would ever take it.
    if (!m_inited) {
        return true;
    }
    m_samples.PushBack(std::move(sample));
    // A decoder waiting for input takes the sample now, not at the end of its nap.
    m_task.InputArrived();
    return true;
}

bool MMStreamDcod::GetBufferStatus(int32_t& capacity, int32_t& free) {
    if (!m_inited) {
        capacity = free = 0;
        return false;
    }
    capacity = m_samples.GetCapacity();
    free = m_samples.GetFree();
    return true;
}

bool MMStreamDcod::GetCurrentPTS(int64_t& pts) {
    if (!m_inited) {
        pts = -1;
        return false;
    }
    VT_AutoLock lock(m_lock);
    pts = m_currentTime;
    return true;
}

void MMStreamDcod::OnSyncPTS(int32_t stream, int64_t time) {
    VLOG_LOG("Decoder[%s] sync stream[%d] frame[%lld]\n", m_name.c_str(), stream, (long long)time);
}

void MMStreamDcod::OnRebaseSTC(int32_t stream, int64_t time, bool decoderBreak, bool streamBreak) {
    VLOG_DBG("Decoder[%s] rebase stream[%d] STC: pts[%lld], dec_brk[%d], stm_brk[%d]\n", m_name.c_str(),
             stream, (long long)time, decoderBreak, streamBreak);
}

MMSamplePtr MMStreamDcod::SampleSourceCB() {
    if (m_frames.GetCount() > m_frames.GetCapacity()) {
        VLOG_DBG("Disp queue too late\n");
        return nullptr;
    }
    return m_samples.PeekFront();
}

bool MMStreamDcod::DecodeWorkCB(MMSample& sample, MMFramePtr& frame) {
    VT_ASSERT(m_dcod.get());
    MMFrame* made = nullptr;
    const bool decoded = m_dcod->DecodeSample(&sample, made);
    frame.reset(made);  // the caller's, also when the sample was refused
    return decoded;
}

void MMStreamDcod::DecodeFrameCB(MMSamplePtr sample, std::list<MMFramePtr>& frames) {
    const long long pts = (long long)ToMs(sample->GetPTS());
    const long long duration = (long long)ToMs(sample->GetDuration());
    sample.reset();
    for (MMFramePtr& frame : frames) {
        m_frames.Push(std::move(frame));
    }
    frames.clear();
    m_render.FramesQueued();
    if (!m_render.WaitsForFrames()) {
        EndPreview();  // a preview of sound ends with the display's pre-roll; one of pictures at its step
    }
    m_durations.Set(m_task.EstimatedDuration(), 25);
    VLOG_LOG("Decoder[%s] decode frame[%lld - %lld] OK\n", m_name.c_str(), pts, duration);
}

void MMStreamDcod::DecodeErrorCB(MMSamplePtr sample) {
    const long long pts = (long long)ToMs(sample->GetPTS());
    const long long duration = (long long)ToMs(sample->GetDuration());
    sample.reset();
    VLOG_DBG("Decoder[%s] decode frame[%lld - %lld] Failed\n", m_name.c_str(), pts, duration);
    m_callback(kStreamDecodeError);
}

void MMStreamDcod::FrameRenderCB(int64_t time, bool dropped) {
    VLOG_DBG("Decoder[%s] display frame[%lld], drop[%d]\n", m_name.c_str(), (long long)time, dropped);
    VT_AutoLock lock(m_lock);
    m_currentTime = time;
}

void MMStreamDcod::StepCB() {
    VLOG_DBG("Decoder[%s] picture shown\n", m_name.c_str());
    if (!m_render.WaitsForFrames()) {
        EndPreview();  // else the decoder goes on to the display's pre-roll, for the resume
    }
    m_callback(kStreamPictureShown);
}

void MMStreamDcod::FrameEosCB() {
    VLOG_DBG("Decoder[%s] display EOS\n", m_name.c_str());
    {
        VT_AutoLock lock(m_lock);
        m_eosDisplayed = true;
    }
    m_callback(kStreamEnded);
}
