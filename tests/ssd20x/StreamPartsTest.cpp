// The parts of a stream's path that hold no hardware: its queues, its display and the choice of frame
// decoder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media/FFDemuxer.h"
#include "media/MMSample.h"
#include "ssd20x/FrameSyncCtx.h"
#include "ssd20x/MMFrameDcod.h"
#include "ssd20x/MMFrameQue.h"
#include "ssd20x/MMFrameRender.h"
#include "ssd20x/MMSampleQue.h"
#include "ssd20x/SSDOutput.h"
#include "support/Wait.h"

namespace {

MMFramePtr Normal(int64_t pts) {
    return MMFramePtr(CreateMediaFrame(StreamType::Video, pts, 40));
}

MMFramePtr Placeholder(int64_t pts, bool decoderBreak, bool streamBreak) {
    return MMFramePtr(CreateDummyFrame(StreamType::Video, pts, 0, decoderBreak, streamBreak));
}

MMFramePtr End() {
    return MMFramePtr(CreateEOSFrame());
}

std::vector<int64_t> Drain(MMFrameQue& queue) {
    std::vector<int64_t> times;
    while (MMFramePtr frame = queue.Pop()) {
        times.push_back(frame->GetPTS());
    }
    return times;
}

TEST(PlaneWindow, IsTheWindowsPartOnThePanelAndNoneWhenTooLittleIsLeft) {
    constexpr int32_t kMax = INT32_MAX;
    constexpr int32_t kMin = INT32_MIN;
    struct Case {
        int32_t x, y, w, h;
        bool on;
        PlaneWindow window;
    };
    const Case cases[] = {
        {0, 0, 1280, 720, true, {0, 0, 1280, 720}},
        {0, 0, 1920, 1080, true, {0, 0, 1280, 720}},    // a stream larger than the panel
        {-100, -50, 400, 300, true, {0, 0, 300, 250}},  // partly off its top-left corner
        {100, 50, kMax, kMax, true, {100, 50, 1180, 670}},
        {kMin, kMin, kMax, kMax, false, {}},  // ends before the panel begins
        {kMax, kMax, kMax, kMax, false, {}},
        {0, 0, -1280, -720, false, {}},
        {1270, 0, 100, 100, false, {}},  // ten pixels on the panel: too narrow for the scaler
        {0, 0, 31, 720, false, {}},
        {1248, 688, 32, 32, true, {1248, 688, 32, 32}},
    };
    for (const Case& c : cases) {
        PlaneWindow window;
        EXPECT_EQ(ClipToPanel(c.x, c.y, c.w, c.h, 1280, 720, window), c.on)
            << c.x << "," << c.y << " " << c.w;
        if (c.on) {
            EXPECT_EQ(window.x, c.window.x) << c.x;
            EXPECT_EQ(window.y, c.window.y) << c.y;
            EXPECT_EQ(window.width, c.window.width) << c.w;
            EXPECT_EQ(window.height, c.window.height) << c.h;
        }
    }
    PlaneWindow window;
    EXPECT_FALSE(ClipToPanel(0, 0, 1280, 720, 0, 0, window));  // a display that told no size
}

TEST(PlaneWindow, KeepsThePicturesShapeCentredInTheWindow) {
    constexpr int32_t kMax = INT32_MAX;
    struct Case {
        int32_t pictureWidth, pictureHeight;
        int32_t x, y, w, h;
        int32_t fx, fy, fw, fh;
    };
    const Case cases[] = {
        {1280, 720, 700, 220, 320, 180, 700, 220, 320, 180},  // the same shape: the whole window
        {1280, 720, 0, 110, 1010, 180, 345, 110, 320, 180},   // wider: bars left and right
        {1280, 720, 100, 0, 320, 720, 100, 270, 320, 180},    // taller: bars above and below
        {640, 480, 0, 0, 1280, 720, 160, 0, 960, 720},
        {1920, 1080, -100, -50, 1280, 720, -100, -50, 1280, 720},  // off the panel: clipped later
        {1280, 720, 0, 0, kMax, 180, 1073741663, 0, 320, 180},     // sides whose products overflow 32 bits
        {1280, 720, 0, 0, 180, kMax, 0, 1073741773, 180, 101},
        {0, 0, 10, 20, 300, 150, 10, 20, 300, 150},  // no picture size: the window as it is
        {1280, 720, 10, 20, 0, 150, 10, 20, 0, 150},
    };
    for (const Case& c : cases) {
        int32_t x = c.x, y = c.y, w = c.w, h = c.h;
        FitPicture(c.pictureWidth, c.pictureHeight, x, y, w, h);
        EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{c.fx, c.fy, c.fw, c.fh}))
            << c.pictureWidth << "x" << c.pictureHeight << " in " << c.x << "," << c.y << " " << c.w << "x"
            << c.h;
    }
}

TEST(MMFrameQue, OrdersFramesByTimeAfterTheLastStreamBreak) {
    MMFrameQue sorted(0);
    EXPECT_EQ(sorted.GetCapacity(), 5);
    for (const int64_t pts : {80, 40, 120, 40}) {
        sorted.Push(Normal(pts));
    }
    EXPECT_EQ(Drain(sorted), (std::vector<int64_t>{40, 40, 80, 120}));

    struct Case {
        int64_t pushed;
        std::vector<int64_t> order;
    } const kCases[] = {
        {100, {0, 40, 80, 100, 120}},
        {60, {0, 40, 60, 80, 120}},
        {20, {0, 40, 20, 80, 120}},  // older than the break: right before it
    };
    for (const Case& c : kCases) {
        MMFrameQue queue(7);
        queue.Push(Normal(0));
        queue.Push(Normal(40));
        queue.Push(Placeholder(80, false, true));
        queue.Push(Normal(120));
        queue.Push(Normal(c.pushed));
        EXPECT_EQ(Drain(queue), c.order) << c.pushed;
    }

    MMFrameQue decoderBreak(7);
    decoderBreak.Push(Normal(40));
    decoderBreak.Push(Placeholder(80, true, false));
    decoderBreak.Push(Normal(20));  // a decoder break alone starts no new section
    EXPECT_EQ(Drain(decoderBreak), (std::vector<int64_t>{20, 40, 80}));

    MMFrameQue end(7);
    end.Push(End());
    EXPECT_TRUE(end.IsLastEOS());
    end.Push(Normal(0));
    EXPECT_FALSE(end.IsLastEOS());
}

// A dropped token gives its picture back exactly once.
TEST(MMFrameQue, AFlushedTokenGivesItsPictureBack) {
    int lost = 0;
    MMFrameQue queue(7);
    MMFramePtr kept = Normal(0);
    kept->SetOnPictureLost([&] { ++lost; });
    MMFramePtr flushed = Normal(40);
    flushed->SetOnPictureLost([&] { ++lost; });
    queue.Push(std::move(kept));
    queue.Push(std::move(flushed));
    MMFramePtr shown = queue.Pop();
    shown->MarkShown();
    shown.reset();
    queue.Flush();
    EXPECT_EQ(lost, 1);
}

class CountingSink : public MMFrameSink {
public:
    bool Output(MMFrame* frame) override {
        ++shown;
        delete frame;
        return true;
    }
    std::atomic<int> shown{0};
};

// What the display decided for each frame, as "shown 80" or "dropped 0", written on its thread.
class Journal {
public:
    void Add(int64_t time, bool dropped) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back((dropped ? "dropped " : "shown ") + std::to_string(time));
    }
    std::vector<std::string> Lines() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// The times at which the display clock started afresh, written on the display thread.
class RebaseLog : public MMStreamSync {
public:
    void OnRebaseSTC(int32_t, int64_t time, bool, bool) override {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_times.push_back(time);
    }
    int64_t Last() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_times.empty() ? -1 : m_times.back();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int64_t> m_times;
};

// The parts a display works with: the frame durations, its clock, its queue and sink, and the journal of
// what it decided.
class FrameRender : public testing::Test {
protected:
    MMFrameRender::RenderCallback Journaled() {
        return [this](int64_t time, bool dropped) { journal.Add(time, dropped); };
    }

    FrameDurations durations;
    RebaseLog client;
    FrameSyncCtx sync{0, &client};
    MMFrameQue queue{7};
    CountingSink sink;
    Journal journal;
};

// The display fell behind while its queue ran dry, and the frames then come one by one at the decoder's
// pace with no placeholder: dropping each as late would catch up with nothing and show no picture at all.
TEST_F(FrameRender, ShowsFramesThatComeInStepAfterItFellBehind) {
    std::atomic<int> handled{0};
    MMFrameRender render(
        "h264-display", [&](int64_t, bool) { ++handled; }, [] {});
    queue.Push(Placeholder(0, true, true));
    for (int64_t pts = 0; pts < 200; pts += 40) {
        queue.Push(Normal(pts));
    }
    ASSERT_TRUE(render.Start(0, &durations, &sync, &queue, &sink));
    ASSERT_TRUE(test::WaitFor([&] { return handled == 5; }));
    // The input stalls for ten frames, then goes on in step.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const int shownBefore = sink.shown;
    for (int64_t pts = 200; pts < 600; pts += 40) {
        queue.Push(Normal(pts));
        render.FramesQueued();
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    ASSERT_TRUE(test::WaitFor([&] { return handled == 15; }));
    render.Stop();
    EXPECT_GE(sink.shown - shownBefore, 5);
}

TEST_F(FrameRender, DropsFramesBeforeTheStartPointAndReportsTheEndOnceUntilAFlush) {
    std::atomic<int> ends{0};
    MMFrameRender render("h264-display", Journaled(), [&] { ++ends; });
    queue.Push(Placeholder(0, true, true));
    for (int64_t pts = 0; pts < 160; pts += 40) {
        queue.Push(Normal(pts));
    }
    queue.Push(End());  // a stream that ends before its pre-roll is there starts at once
    ASSERT_TRUE(render.Start(100, &durations, &sync, &queue, &sink));
    ASSERT_TRUE(test::WaitFor([&] { return ends == 1; }));
    // A frame ending before the start point is decoded only to reach it: 40 + 40 < 100, but 80 + 40 is not.
    EXPECT_EQ(journal.Lines(),
              (std::vector<std::string>{"dropped 0", "dropped 40", "shown 80", "shown 120"}));
    EXPECT_EQ(sink.shown, 2);

    queue.Push(End());
    ASSERT_TRUE(test::WaitFor([&] { return queue.IsEmpty(); }));
    render.Flushed();
    queue.Push(End());
    ASSERT_TRUE(test::WaitFor([&] { return ends >= 2; }));
    ASSERT_TRUE(test::WaitFor([&] { return queue.IsEmpty(); }));
    render.Stop();
    EXPECT_EQ(ends, 2) << "a second end is reported only after a flush";
}

// Frames are due from the placeholder on; the display still waits until five of its seven are queued.
TEST_F(FrameRender, StartsOnlyOnceItsPreRollIsQueued) {
    MMFrameRender render("h264-display", Journaled(), [] {});
    queue.Push(Placeholder(0, true, true));
    for (int64_t pts = 0; pts < 120; pts += 40) {
        queue.Push(Normal(pts));
    }
    ASSERT_TRUE(render.Start(0, &durations, &sync, &queue, &sink));
    // Without a pre-roll the three frames would be out by 80 ms; the display naps 20 ms at a time.
    ASSERT_TRUE(test::WaitFor([&] { return sync.Elapsed() >= 200; }));
    EXPECT_TRUE(journal.Lines().empty());
    queue.Push(Normal(120));
    render.FramesQueued();
    ASSERT_TRUE(test::WaitFor([&] { return journal.Lines().size() == 4; }));
    render.Stop();
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"shown 0", "shown 40", "shown 80", "shown 120"}));
}

// A frame is due and the queue is empty: the decoder's next frame is shown as it comes, not at the display's
// next look, half a frame's duration later (here five minutes from the moment the display waits): after a
// pause that look would start the display's clock late, behind the other stream.
TEST_F(FrameRender, ShowsAFrameAsItComesWhileTheQueueIsEmpty) {
    MMFrameRender render("h264-display", Journaled(), [] {});
    queue.Push(Placeholder(0, true, true));
    for (int64_t pts = 0; pts < 200; pts += 40) {
        queue.Push(Normal(pts));
    }
    ASSERT_TRUE(render.Start(0, &durations, &sync, &queue, &sink));
    ASSERT_TRUE(test::WaitFor([&] { return journal.Lines().size() == 5; }));
    // The last frame ends at 200: from then on the display looks at its empty queue every 20 ms, and after
    // the change every five minutes.
    ASSERT_TRUE(test::WaitFor([&] { return sync.Elapsed() >= 260; }));
    durations.Set(600000, 25);
    ASSERT_TRUE(test::WaitFor([&] { return sync.Elapsed() >= 360; }));
    queue.Push(Normal(200));
    render.FramesQueued();
    ASSERT_TRUE(test::WaitFor([&] { return journal.Lines().size() == 6; }));
    render.Stop();
    EXPECT_EQ(journal.Lines().back(), "shown 200");
}

// After a pause the queued frames are late: each is dropped while others wait behind it, and the last is
// shown, the clock starting afresh at it.
TEST_F(FrameRender, DropsLateFramesWhileOthersWaitBehindThem) {
    std::atomic<int64_t> pausedAt{-1};
    MMFrameRender* self = nullptr;
    MMFrameRender render(
        "h264-display",
        [&](int64_t time, bool dropped) {
            journal.Add(time, dropped);
            if (time == 0) {
                self->Pause();  // on the display thread: it stops before the next frame falls due
                pausedAt = sync.Elapsed();
            }
        },
        [] {});
    self = &render;
    queue.Push(Placeholder(0, true, true));
    for (int64_t pts = 0; pts <= 200; pts += 40) {
        queue.Push(Normal(pts));
    }
    ASSERT_TRUE(render.Start(0, &durations, &sync, &queue, &sink));
    ASSERT_TRUE(test::WaitFor([&] { return pausedAt >= 0; }));
    // Paused past the last frame's time by well over twice the frame duration.
    ASSERT_TRUE(test::WaitFor([&] { return sync.Elapsed() >= 200 + 3 * 80; }));
    render.Resume();
    ASSERT_TRUE(test::WaitFor([&] { return journal.Lines().size() == 6; }));
    render.Stop();
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"shown 0", "dropped 40", "dropped 80", "dropped 120",
                                                         "dropped 160", "shown 200"}));
    EXPECT_EQ(sink.shown, 2);
}

// A hardware token whose picture the decoder still holds back until `ready`.
class OwingSink : public MMFrameSink {
public:
    bool Output(MMFrame* frame) override {
        delete frame;
        ++outputs;
        m_owes = !ready;
        return true;
    }
    bool Showed() const override { return !m_owes; }
    bool Owes() const override { return m_owes; }
    bool ShowOwed() override {
        ++retries;
        m_owes = !ready;
        return !m_owes;
    }
    std::atomic<bool> ready{true};
    std::atomic<int> outputs{0};
    std::atomic<int> retries{0};

private:
    bool m_owes = false;  // display thread only
};

// A display playing, paused, then flushed by a seek: the seek's first frames are queued next.
class SteppingRender : public FrameRender {
protected:
    /// Starts the display on `on`; it pauses itself once it has shown the frame at 0, and is flushed as a
    /// seek does.
    void PlayPauseAndFlush(MMFrameSink& on) {
        queue.Push(Placeholder(0, true, true));
        for (int64_t pts = 0; pts <= 160; pts += 40) {
            queue.Push(Normal(pts));
        }
        ASSERT_TRUE(render.Start(0, &durations, &sync, &queue, &on));
        ASSERT_TRUE(test::WaitFor([&] { return paused.load(); }));
        queue.Flush();
        render.Flushed();
        queue.Push(Placeholder(kTarget, true, true));
        queue.Push(Normal(kTarget));
        render.FramesQueued();
    }
    /// The decoder goes on while the step holds its picture, up to the display's pre-roll.
    void QueuePreRoll() {
        for (int64_t pts = kTarget + 40; pts <= kTarget + 200; pts += 40) {
            queue.Push(Normal(pts));
            render.FramesQueued();
        }
    }

    static constexpr int64_t kTarget = 1000;
    // Before the display, which uses them on its thread until it is destroyed.
    std::atomic<bool> paused{false};
    std::atomic<int> steps{0};
    OwingSink owing;
    // Pauses itself, on its own thread, at the first frame; counts the steps it ends.
    MMFrameRender render{"h264-display",
                         [this](int64_t time, bool dropped) {
                             journal.Add(time, dropped);
                             if (time == 0) {
                                 render.Pause();
                                 paused = true;
                             }
                         },
                         [] {}, [this] { ++steps; }};
};

// Paused, a step shows the first picture decoded after the flush, with no pre-roll before it, and holds it
// however long the pause lasts; played on once the pre-roll is queued, the next frame falls due as the
// display resumes, and none after it is late.
TEST_F(SteppingRender, StepsToOnePictureWhilePausedAndPlaysOnFromIt) {
    PlayPauseAndFlush(sink);
    ASSERT_TRUE(render.Step());
    ASSERT_TRUE(test::WaitFor([&] { return steps == 1; })) << "the step waited for a pre-roll";
    QueuePreRoll();
    ASSERT_TRUE(test::WaitFor([&] { return sync.Elapsed() >= 200 + 3 * 80; }));
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"shown 0", "shown 1000"}));
    render.Resume();
    ASSERT_TRUE(test::WaitFor([&] { return journal.Lines().size() == 7; }));
    render.Stop();
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"shown 0", "shown 1000", "shown 1040", "shown 1080",
                                                         "shown 1120", "shown 1160", "shown 1200"}));
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(client.Last(), 1040) << "the held picture's time is spent: the next is due at the resume";
}

// A hardware token whose picture the decoder still holds back: the step waits for that picture, rather
// than let the next token show it a frame late.
TEST_F(SteppingRender, AStepWaitsForItsTokensPictureRatherThanPassItOver) {
    PlayPauseAndFlush(owing);
    owing.ready = false;  // paused: no frame has been output since the flush
    ASSERT_TRUE(render.Step());
    const int outputs = owing.outputs + 1;
    ASSERT_TRUE(test::WaitFor([&] { return owing.outputs == outputs; }));
    // Frames queued wake the step: it asks again for the same picture, and takes no other token.
    QueuePreRoll();
    ASSERT_TRUE(test::WaitFor([&] { return owing.retries >= 2; }));
    EXPECT_EQ(owing.outputs, outputs);
    EXPECT_EQ(steps, 0);
    owing.ready = true;
    render.FramesQueued();
    ASSERT_TRUE(test::WaitFor([&] { return steps == 1; }));
    EXPECT_EQ(owing.outputs, outputs);
    EXPECT_EQ(queue.GetCount(), 5);
    render.Stop();
}

class Sized : public MMSample {
public:
    explicit Sized(int32_t size) : m_size(size) {}
    int32_t GetSize() const override { return m_size; }

private:
    int32_t m_size;
};

TEST(MMSampleQue, CountsTheBytesItHolds) {
    MMSampleQue queue(65536);
    queue.PushBack(std::make_unique<Sized>(40000));
    queue.PushBack(std::make_unique<Sized>(30000));
    EXPECT_EQ(queue.GetFree(), -4464);
    EXPECT_NE(queue.PeekFront(), nullptr);
    EXPECT_NE(queue.PeekFront(), nullptr);
    EXPECT_EQ(queue.GetFree(), 65536);
    EXPECT_EQ(queue.PeekFront(), nullptr);
    queue.PushBack(std::make_unique<Sized>(1000));
    queue.Flush();
    EXPECT_EQ(queue.GetFree(), 65536);
}

TEST(FrameDecoders, AreChosenByTheExactCodecName) {
    MMAudioCodec audio;
    for (const char* refused : {"opus", "H264", "aac "}) {
        EXPECT_EQ(CreateFrameDecoder(refused, 0, &audio), nullptr) << refused;
    }
    const std::unique_ptr<MMFrameDcod> decoder(CreateFrameDecoder("aac", 0, &audio));
    ASSERT_NE(decoder, nullptr);
    MMSample video;  // of no stream: refused by the audio decoder
    MMFrame* frame = nullptr;
    EXPECT_FALSE(decoder->DecodeSample(&video, frame));
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(ToMs(0.9996), 999);
}

// Two seconds of sound whose rate and channels change after the first: each second plays as one second
// of the output's rate, whatever the resampler was first made for.
TEST(FrameDecoders, ConvertSoundWhoseLayoutChangesMidStreamAtItsOwnRate) {
    FFDemuxer demuxer(nullptr);
    ASSERT_EQ(demuxer.Open(MEDIA_CLIPS "/retuned.ts"), kDemuxOk);
    MMAudioCodec audio;
    MMVideoCodec video;
    ASSERT_EQ(demuxer.GetCodec(&audio, &video), kDemuxOk);
    const std::unique_ptr<MMFrameDcod> decoder(CreateFrameDecoder(audio.codecName.c_str(), 0, &audio));
    ASSERT_NE(decoder, nullptr);
    int64_t bytes = 0;
    MMSample* read = nullptr;
    while (demuxer.Read(&read) == kDemuxOk) {
        const std::unique_ptr<MMSample> sample(read);
        read = nullptr;
        if (sample->GetStreamType() != StreamType::Audio || sample->IsCorrupt()) {
            continue;
        }
        MMFrame* frame = nullptr;
        decoder->DecodeSample(sample.get(), frame);
        const MMFramePtr owned(frame);
        bytes += frame != nullptr ? frame->GetSize() : 0;
    }
    delete read;
    const double seconds = double(bytes) / sizeof(int16_t) / 48000;
    EXPECT_NEAR(seconds, 2.0, 0.1);
}

}  // namespace
