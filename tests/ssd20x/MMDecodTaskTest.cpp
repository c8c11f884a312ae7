// The decoder thread's pacing, and the breaks it marks on the frames it makes.
#include "ssd20x/MMDecodTask.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "media/MMSampleCorrupt.h"
#include "ssd20x/MMFrameDcod.h"
#include "ssd20x/StcClock.h"
#include "support/Wait.h"

namespace {

// Long enough that a busy machine's delays stay well below a break, twice this.
constexpr int64_t kFrameMs = 100;

class TimedSample : public MMSample {
public:
    TimedSample(int64_t dtsMs, int64_t durationMs) : m_dts(dtsMs / 1000.0), m_duration(durationMs / 1000.0) {}
    StreamType GetStreamType() const override { return StreamType::Video; }
    double GetPTS() const override { return m_dts; }
    double GetDTS() const override { return m_dts; }
    double GetDuration() const override { return m_duration; }

private:
    double m_dts;
    double m_duration;
};

struct Input {
    int64_t dts;
    int64_t duration;
    int64_t notBefore = 0;  // ms after the first sample before the input has it
    bool flushBefore = false;
};

struct Output {
    std::string
        breaks;        // the flags of the placeholder ahead of the sample's frame: "dbrk sbrk", "-" for none
    int64_t earliest;  // ms after the first sample, at the soonest
};

struct Case {
    const char* name;
    std::vector<Input> inputs;
    std::vector<Output> outputs;
};

const Case kCases[] = {
    {"InStepHasNoBreakAfterTheFirstSample",
     {{0, 100}, {100, 100}, {200, 100}},
     {{"dbrk sbrk", 0}, {"-", 100}, {"-", 200}}},
    // The long second sample keeps the decoder in step with the jump, so that only the stream broke.
    {"AJumpOfTheDecodingTimesIsAStreamBreak",
     {{0, 100}, {100, 400}, {500, 100}},
     {{"dbrk sbrk", 0}, {"-", 100}, {"sbrk", 500}}},
    {"AStallOfTheInputIsADecoderBreak",
     {{0, 100}, {100, 100}, {200, 100, 600}},
     {{"dbrk sbrk", 0}, {"-", 100}, {"dbrk", 600}}},
    {"AFlushMarkerMakesTheNextSampleABreakOfBoth",
     {{0, 100}, {100, 100}, {200, 100, 0, true}},
     {{"dbrk sbrk", 0}, {"-", 100}, {"dbrk sbrk", 200}}},
};

// Names the case in the test's listing, rather than its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class MMDecodTaskPacing : public testing::TestWithParam<Case> {};

TEST_P(MMDecodTaskPacing, DecodesInStepWithTheSamplesAndMarksTheBreaks) {
    const Case& c = GetParam();
    std::mutex mutex;  // guards the three below
    size_t next = 0;
    bool flushed = false;
    int64_t firstMs = -1;
    std::vector<Output> outputs;
    auto source = [&]() -> MMSamplePtr {
        const std::lock_guard<std::mutex> lock(mutex);
        if (next == c.inputs.size()) {
            return nullptr;
        }
        const Input& input = c.inputs[next];
        if (firstMs >= 0 && MonotonicMs() - firstMs < input.notBefore) {
            return nullptr;
        }
        if (input.flushBefore && !flushed) {
            flushed = true;
            return std::make_unique<MMSampleCorrupt>();
        }
        if (firstMs < 0) {
            firstMs = MonotonicMs();
        }
        ++next;
        return std::make_unique<TimedSample>(input.dts, input.duration);
    };
    auto work = [](MMSample& sample, MMFramePtr& frame) {
        frame.reset(CreateMediaFrame(StreamType::Video, ToMs(sample.GetDTS()), ToMs(sample.GetDuration())));
        return true;
    };
    auto decoded = [&](MMSamplePtr, std::list<MMFramePtr>& frames) {
        std::string breaks = "-";
        if (frames.size() == 2) {
            const MMFrame& placeholder = *frames.front();
            breaks = placeholder.IsDecoderBreak() && placeholder.IsStreamBreak() ? "dbrk sbrk"
                     : placeholder.IsDecoderBreak()                              ? "dbrk"
                     : placeholder.IsStreamBreak()                               ? "sbrk"
                                                                                 : "none";
        }
        const std::lock_guard<std::mutex> lock(mutex);
        outputs.push_back({breaks, MonotonicMs() - firstMs});
    };
    auto error = [](MMSamplePtr) {};
    MMDecodTask task("h264-decoder", kFrameMs, source, work, decoded, error);
    task.TaskStart();
    ASSERT_TRUE(test::WaitFor([&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return outputs.size() == c.outputs.size();
    }));
    task.TaskStop();
    for (size_t i = 0; i < c.outputs.size(); ++i) {
        EXPECT_EQ(outputs[i].breaks, c.outputs[i].breaks) << "sample " << i;
        EXPECT_GE(outputs[i].earliest, c.outputs[i].earliest) << "sample " << i << " came too soon";
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, MMDecodTaskPacing, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
