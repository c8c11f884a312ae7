// The sample buffer's marks and the pipeline that fills it.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "media/MMBuffer.h"
#include "media/MMDemuxSource.h"
#include "media/MMPipeline.h"
#include "media/MMSampleCorrupt.h"
#include "media/MMSampleEOS.h"
#include "support/Wait.h"

namespace {

TEST(MMBuffer, HoldsUpToItsMaximumAndNothingAfterTheEnd) {
    MMBuffer buffer(3, 2, 1);
    EXPECT_TRUE(buffer.SourceBufferLow());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(buffer.Push(new MMSample));
    }
    EXPECT_TRUE(buffer.Full());
    EXPECT_FALSE(buffer.Push(new MMSample));  // deleted
    EXPECT_TRUE(buffer.Enough());
    MMSample* out = nullptr;
    ASSERT_TRUE(buffer.Read(&out));
    delete out;
    ASSERT_TRUE(buffer.Read(&out));
    delete out;
    EXPECT_FALSE(buffer.Enough());
    EXPECT_TRUE(buffer.Push(new MMSampleEOS));
    EXPECT_TRUE(buffer.Enough());  // the end counts as enough, whatever the count
    EXPECT_FALSE(buffer.SourceBufferLow());
    EXPECT_TRUE(buffer.Push(new MMSample));  // after the end: taken and deleted
    EXPECT_EQ(buffer.Count(), 2u);
    EXPECT_TRUE(buffer.Flush());
    EXPECT_TRUE(buffer.Empty());
    EXPECT_FALSE(buffer.Enough());
    EXPECT_FALSE(buffer.Read(&out));
}

// Hands out `count` samples, then the end; or fails, or stays cancelled.
class ScriptedDemuxer : public MMDemuxer {
public:
    enum class Then { End, Fail, Cancel };
    ScriptedDemuxer(int count, Then then) : MMDemuxer(nullptr), m_left(count), m_then(then) {}
    const char* GetName() override { return "SCRIPT"; }
    int Open(const char*) override { return kDemuxOk; }
    int Seek(double) override { return kDemuxOk; }
    int CancelAction() override { return 0; }
    int Close() override { return 0; }
    int Read(MMSample** out) override {
        ++reads;
        if (m_left > 0) {
            --m_left;
            *out = new MMSample;
            return kDemuxOk;
        }
        switch (m_then) {
            case Then::End:
                *out = new MMSampleEOS;
                return kDemuxEnd;
            case Then::Fail:
                return kDemuxFailed;
            default:
                return kDemuxCancelled;
        }
    }
    int GetCodec(MMAudioCodec*, MMVideoCodec*) override { return kDemuxOk; }
    int GetMeta(int32_t*, int32_t*, double*, bool*, bool*, bool*) override { return kDemuxOk; }
    std::atomic<int> reads{0};

private:
    int m_left;
    Then m_then;
};

class Counts : public MMPipelineClient {
public:
    void OnSinkError(ESSink*) override { ++sinkErrors; }
    void OnSinkFull(ESSink*) override {}
    void OnSinkEnough(ESSink*) override { ++enough; }
    void OnSourceError(ESSource*) override { ++sourceErrors; }
    void OnSourceEmpty(ESSource*) override { ++empty; }
    void OnSourceBuffered(ESSource*) override { ++buffered; }
    std::atomic<int> sinkErrors{0}, enough{0}, sourceErrors{0}, empty{0}, buffered{0};
};

TEST(MMPipeline, FillsTheBufferToTheEndOnce) {
    ScriptedDemuxer demuxer(5, ScriptedDemuxer::Then::End);
    MMDemuxSource source(&demuxer);
    MMBuffer buffer(480, 240, 60);
    Counts counts;
    MMPipeline pipeline(&counts, &source, &buffer, "buffer");
    ASSERT_TRUE(pipeline.Run());
    ASSERT_TRUE(test::WaitFor([&] { return counts.enough == 1; }));
    ASSERT_TRUE(test::WaitFor([&] { return !pipeline.IsRunning() || buffer.Count() == 6; }));
    EXPECT_EQ(buffer.Count(), 6u);
    EXPECT_EQ(counts.sourceErrors, 0);
}

// True while a thread of this process bears `name`.
bool ThreadRuns(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name) {
            return true;
        }
    }
    return false;
}

TEST(MMPipeline, ReportsAFailedReadOnceAndNotOnceMarkedForDestruction) {
    constexpr char kThread[] = "failingreads";
    for (const bool marked : {false, true}) {
        ScriptedDemuxer demuxer(2, ScriptedDemuxer::Then::Fail);
        MMDemuxSource source(&demuxer);
        MMBuffer buffer(480, 240, 60);
        Counts counts;
        MMPipeline pipeline(&counts, &source, &buffer, kThread);
        if (marked) {
            pipeline.MarkDestory();
        }
        ASSERT_TRUE(pipeline.Run());
        // The report follows the read on the pipeline's thread, which then ends: a stop before that would
        // drop the report as it detaches the client.
        ASSERT_TRUE(test::WaitFor([&] { return demuxer.reads == 3 && !ThreadRuns(kThread); }));
        pipeline.Stop();
        EXPECT_EQ(counts.sourceErrors, marked ? 0 : 1) << marked;
    }
}

// A read that stays cancelled is dropped and tried again, but not in a busy loop.
TEST(MMPipeline, ACancelThatLastsDoesNotSpin) {
    ScriptedDemuxer demuxer(0, ScriptedDemuxer::Then::Cancel);
    MMDemuxSource source(&demuxer);
    MMBuffer buffer(480, 240, 60);
    Counts counts;
    auto pipeline = std::make_unique<MMPipeline>(&counts, &source, &buffer, "buffer");
    ASSERT_TRUE(pipeline->Run());
    ASSERT_TRUE(test::WaitFor([&] { return demuxer.reads >= 3; }));
    const auto start = std::chrono::steady_clock::now();
    const int before = demuxer.reads;
    ASSERT_TRUE(test::WaitFor([&] { return demuxer.reads >= before + 5; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
    pipeline.reset();  // ends at once
    EXPECT_EQ(counts.sourceErrors, 0);
    EXPECT_TRUE(buffer.Empty());
}

// The injector waits until the buffer holds its high mark before it starts, after one empty report.
TEST(MMPipeline, InjectorStartsOnlyOnceTheBufferIsEnough) {
    MMBuffer buffer(480, 4, 1);
    MMBuffer sink(480, 480, 0);
    Counts counts;
    MMPipeline injector(&counts, &buffer, &sink, "injector");
    ASSERT_TRUE(injector.Run());
    ASSERT_TRUE(test::WaitFor([&] { return counts.empty == 1; }));
    for (int i = 0; i < 3; ++i) {
        buffer.Push(new MMSample);
        buffer.Broadcast();
    }
    EXPECT_EQ(sink.Count(), 0u);
    buffer.Push(new MMSample);
    buffer.Broadcast();
    ASSERT_TRUE(test::WaitFor([&] { return sink.Count() == 4; }));
    EXPECT_EQ(counts.buffered, 1);
}

}  // namespace
