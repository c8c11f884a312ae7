#pragma once

/// The decoder thread of a stream: takes samples, decodes them, and paces itself so that decoding runs in
/// step with the samples' decoding times. It marks the jumps of the timing on the frames it makes: a
/// decoder break (real time and stream time parted: a seek, a pause, a stall) and a stream break (the
/// decoding times jumped), and keeps the estimate of the frame duration the display uses.

#include <atomic>
#include <functional>
#include <list>

#include "media/MMSample.h"
#include "ssd20x/MMFrame.h"
#include "ssd20x/MMFrameTask.h"
#include "ssd20x/StcClock.h"

/// The frame duration of a stream in ms: the nominal one, else the average of what came, else 40.
struct FrameDurEstimator {
    int64_t defaultDuration = 40;
    int64_t nominal = 0;
    int64_t average = 0;
    int64_t count = 0;
    int64_t anchor = 0;
    int64_t last = 0;

    int64_t Get() const { return nominal > 0 ? nominal : average > 0 ? average : defaultDuration; }
    void Reset(int64_t time) {
        average = nominal;
        anchor = last = time;
        count = 0;
    }
    void Add(int64_t time) {
        last = time;
        ++count;
        average = (time - anchor) / count;
    }
};

class MMDecodTask : public MMFrameTask {
public:
    /// The next sample, or null when none has come.
    using SampleSource = std::function<MMSamplePtr()>;
    /// Decodes the sample into a frame; false when the sample was refused.
    using DecodeWork = std::function<bool(MMSample&, MMFramePtr&)>;
    /// The sample and what it made, in display order.
    using DecodedFrames = std::function<void(MMSamplePtr, std::list<MMFramePtr>&)>;
    using DecodeError = std::function<void(MMSamplePtr)>;

    MMDecodTask(std::string name, int64_t nominalDuration, SampleSource source, DecodeWork work,
                DecodedFrames decoded, DecodeError error);
    ~MMDecodTask() override;

    int64_t EstimatedDuration() const { return m_estimator.Get(); }
    /// A sample was queued: a decoder napping for want of input takes it now. A pacing sleep goes on.
    void InputArrived() {
        if (m_idle) {
            Wake();
        }
    }

protected:
    bool TaskSlice() override;

private:
    bool HandleSample(MMSamplePtr sample);

    std::atomic<bool> m_idle{false};
    bool m_initialised = false;
    StcClock m_stc;
    int64_t m_anchorDts = 0;
    int64_t m_previousDts = 0;
    FrameDurEstimator m_estimator;
    SampleSource m_source;
    DecodeWork m_work;
    DecodedFrames m_decoded;
    DecodeError m_error;
};
