#include "ssd20x/MMDecodTask.h"

#include <cstdlib>
#include <utility>

#include "base/Log.h"
#include "ssd20x/MMFrameDcod.h"

VELTO_LOG_MODULE("dcdtsk")

MMDecodTask::MMDecodTask(std::string name, int64_t nominalDuration, SampleSource source, DecodeWork work,
                         DecodedFrames decoded, DecodeError error)
    : MMFrameTask(std::move(name)),
      m_source(std::move(source)),
      m_work(std::move(work)),
      m_decoded(std::move(decoded)),
      m_error(std::move(error)) {
    m_estimator.nominal = nominalDuration;
    m_estimator.average = nominalDuration;
}

MMDecodTask::~MMDecodTask() {
    TaskStop();
}

bool MMDecodTask::TaskSlice() {
    MMSamplePtr sample = m_source();
    if (sample != nullptr) {
        return HandleSample(std::move(sample));
    }
    m_idle = true;
    TaskSleep(m_estimator.Get() / 2);
    m_idle = false;
    VLOG_DBG("%s decoder: wait for input frame\n", name().c_str());
    return true;
}

bool MMDecodTask::HandleSample(MMSamplePtr sample) {
    if (sample->IsCorrupt()) {
        VLOG_DBG("%s: reset init state on flush action\n", name().c_str());
        m_initialised = false;
        return true;
    }
    const int64_t dts = ToMs(sample->GetDTS());
    const int64_t pts = ToMs(sample->GetPTS());
    const int64_t duration = ToMs(sample->GetDuration());
    const bool eos = sample->IsEOS();
    bool decoderBreak = true;
    bool streamBreak = true;
    int64_t elapsed = 0, decoderDelta = 0, streamDelta = 0;
    if (!m_initialised) {
        m_initialised = true;
        VLOG_DBG("%s: init sync stc\n", name().c_str());
    } else {
        const int64_t e = m_estimator.Get();
        elapsed = m_stc.Elapsed();
        decoderDelta = dts - m_anchorDts;
        streamDelta = dts - m_previousDts;
        streamBreak = streamDelta > 2 * e;
        decoderBreak = std::llabs(elapsed - decoderDelta) > 2 * e;
    }
    if (decoderBreak) {
        VLOG_DBG("Decoder break, rebase STC\n");
        m_stc.Rebase();
        m_anchorDts = dts;
    }
    if (streamBreak) {
        m_estimator.Reset(pts);
    } else {
        m_estimator.Add(pts);
    }
    m_previousDts = dts;
    VLOG_DBG(
        "%s: decode sample: pts(%lld), dts(%lld), dur(%lld), eos(%d) dec_delta(%lld-%lld), stm_delta(%lld), "
        "dbrk(%d), sbrk(%d)\n",
        name().c_str(), (long long)pts, (long long)dts, (long long)duration, eos, (long long)elapsed,
        (long long)decoderDelta, (long long)streamDelta, decoderBreak, streamBreak);
    bool result = true;
    std::list<MMFramePtr> frames;
    if (eos) {
        // The frame decoder still hears of the end: the hardware lets its held-back pictures out.
        MMFramePtr ignored;
        m_work(*sample, ignored);
        frames.emplace_back(CreateEOSFrame());
        m_decoded(std::move(sample), frames);
    } else {
        MMFramePtr frame;
        result = m_work(*sample, frame);
        if (result && frame != nullptr) {
            // The display clock restarts at the time of the frame that follows, as its decoder stamped it.
            if (decoderBreak || streamBreak) {
                frames.emplace_back(
                    CreateDummyFrame(sample->GetStreamType(), frame->GetPTS(), 0, decoderBreak, streamBreak));
            }
            frames.push_back(std::move(frame));
            m_decoded(std::move(sample), frames);
        } else {
            m_error(std::move(sample));
        }
    }
    const int64_t target = dts + duration - m_anchorDts;
    const int64_t now = m_stc.Elapsed();
    VLOG_DBG("Sleep [%lld-%lld=%lld]\n", (long long)target, (long long)now, (long long)(target - now));
    TaskSleep(target - now);
    return result;
}
