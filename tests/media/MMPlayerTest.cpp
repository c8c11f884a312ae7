// The player's state machine, command by command, over a demuxer that hands out samples when told to, a
// decoder that records what it is asked, and a client that records what it hears.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/VeltoTask.h"
#include "media/MMPlayer.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kHigh = 4;  // the buffer's marks: enough at 4 samples, low below 2
constexpr uint32_t kLow = 2;
constexpr uint32_t kMax = 8;
constexpr double kTarget = 5.0;  // where every seek goes, in seconds

/// What the decoder was asked and what the client heard, in one order.
class Journal {
public:
    void Add(const std::string& line) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    }
    std::vector<std::string> Lines() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    bool Has(const std::string& line) const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& l : m_lines) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

/// The content as the test sets it, shared with whichever demuxer the player makes.
class Content {
public:
    /// Lets the demuxer hand out `count` more samples.
    void Give(int count) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_allowance += count;
        m_changed.notify_all();
    }
    /// True once every sample given is read and the reader waits for more: the pipeline has pushed them
    /// all and reported what they made of the buffer.
    bool Drained() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_allowance == 0 && m_waiting;
    }
    /// Blocks until a sample is given or the player gives up the read.
    int Read(MMDemuxerClient* client, MMSample** out) {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (m_allowance == 0) {
            if (client->IsCancelled()) {
                m_waiting = false;
                return kDemuxCancelled;
            }
            m_waiting = true;
            m_changed.wait_for(lock, 2ms);
        }
        m_waiting = false;
        --m_allowance;
        *out = new MMSample;
        return kDemuxOk;
    }
    int Seek() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++seeks;
        return seekResult;
    }

    bool seekable = true;
    int seekResult = kDemuxOk;
    int seeks = 0;  // under the mutex

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_allowance = 0;
    bool m_waiting = false;
};

class FakeDemuxer : public MMDemuxer {
public:
    FakeDemuxer(MMDemuxerClient* client, Content& content) : MMDemuxer(client), m_content(content) {}
    const char* GetName() override { return "FAKE"; }
    int Open(const char*) override { return kDemuxOk; }
    int Seek(double) override { return m_content.Seek(); }
    int CancelAction() override { return 0; }
    int Close() override { return 0; }
    int Read(MMSample** out) override { return m_content.Read(client(), out); }
    int GetCodec(MMAudioCodec*, MMVideoCodec*) override { return kDemuxOk; }
    int GetMeta(int32_t* width, int32_t* height, double* duration, bool* hasVideo, bool* hasAudio,
                bool* seekable) override {
        *width = 640;
        *height = 360;
        *duration = 60;
        *hasVideo = *hasAudio = true;
        *seekable = m_content.seekable;
        return kDemuxOk;
    }

private:
    Content& m_content;
};

/// Room in the decoder, as the test sets it; shared with whichever decoder the player makes.
struct Room {
    std::atomic<bool> full{true};    // the injector waits before its first sample
    std::atomic<int> fullChecks{0};  // how often the injector asked
};

/// Answers as the platform's decoder does to each call in each of its states, and writes the calls down.
class FakeDecoder : public MMDecoder {
public:
    FakeDecoder(Journal& journal, Room& room) : m_journal(journal), m_room(room) {}
    bool Init(MMAudioCodec&, MMVideoCodec&) override { return Record("Init", true); }
    bool Term() override { return Record("Term", true); }
    bool Play() override {
        m_stopped = false;
        return Record("Play", true);
    }
    bool Stop() override {
        m_stopped = true;
        return Record("Stop", true);
    }
    bool Pause() override { return Record("Pause", true); }
    bool Resume() override { return Record("Resume", !m_stopped); }
    bool Flush() override { return Record("Flush", true); }
    bool Inject(MMSample* sample) override {
        delete sample;
        return true;
    }
    bool SetEOS(int32_t) override { return true; }
    bool SetWindow(int32_t, int32_t, int32_t, int32_t) override { return true; }
    bool GetCurrentPTS(uint32_t* out) override {
        *out = 0;  // no picture shown yet
        return true;
    }
    bool CheckBufferFull(BufferKind) override {
        ++m_room.fullChecks;
        return m_room.full;
    }
    bool GetBufferSize(BufferKind, int32_t*, int32_t*) override { return false; }
    bool SetVolume(double) override { return true; }
    bool GetVolume(double*) override { return true; }
    bool SetVolMute(bool) override { return true; }
    bool GetVolMute(bool*) override { return true; }

private:
    bool Record(const char* call, bool answer) {
        m_journal.Add(call);
        return answer;
    }
    Journal& m_journal;
    Room& m_room;
    bool m_stopped = true;  // on the player's runner only
};

class Client : public VeltoClient {
public:
    explicit Client(Journal& journal) : m_journal(journal) {}
    void notifyStartLoad() override {}
    void notifyMetaReady(int, int, double, bool, bool) override { m_journal.Add("meta"); }
    void notifyBuffering() override { m_journal.Add("buffering"); }
    void notifyBuffered() override { m_journal.Add("buffered"); }
    void notifyBufferIdle() override {}
    void notfiySeeked(bool ok) override { m_journal.Add(ok ? "seeked" : "seek refused"); }
    void notifyEOS() override { m_journal.Add("eos"); }
    void notifyPosition(double seconds) override {
        m_journal.Add("position " + std::to_string(int(seconds)));
    }
    void notifyNetworkError() override { m_journal.Add("network error"); }
    void notifyDecoderError() override { m_journal.Add("decoder error"); }
    void notifyResourceRevoked() override {}
    void notifyVolumeChange(double, bool) override {}
    void invalidateRect(int, int, int, int) override {}
    void notifyLoadFailed(VeltoLoadFailure) override { m_journal.Add("load failed"); }

private:
    Journal& m_journal;
};

enum class Step {
    Load,
    Play,
    Pause,
    Resume,
    Seek,
    Stop,
    Fill,      // the content gives the buffer its high mark
    Underrun,  // the decoder takes all it can, until the buffer runs low
    Hold,      // the runner is kept busy: what follows queues up behind
    Release,
    Reported,  // a tick has reported the decoder's position, 0
};

class PlayerRig {
public:
    explicit PlayerRig(bool seekable, int seekResult) {
        m_content.seekable = seekable;
        m_content.seekResult = seekResult;
        MMPlayerParts parts;
        parts.demuxer = [this](MMDemuxerClient* client) { return new FakeDemuxer(client, m_content); };
        parts.decoder = [this](MMDecoderClient*) { return new FakeDecoder(m_journal, m_room); };
        parts.bufferMax = kMax;
        parts.bufferHigh = kHigh;
        parts.bufferLow = kLow;
        m_player = std::make_unique<MMPlayer>(&m_client, std::move(parts));
    }
    ~PlayerRig() {
        if (m_held) {
            m_release.set_value();
        }
    }

    void Do(Step step) {
        switch (step) {
            case Step::Load:
                m_player->load("fake://clip");
                break;
            case Step::Play:
                m_player->play();
                break;
            case Step::Pause:
                m_player->pause();
                break;
            case Step::Resume:
                m_player->resume();
                break;
            case Step::Seek:
                m_player->setPosition(kTarget);
                break;
            case Step::Stop:
                m_player->stop();
                break;
            case Step::Fill:
                Fill();
                break;
            case Step::Underrun:
                m_room.full = false;  // the player's tick wakes the injector
                ASSERT_TRUE(test::WaitFor([&] { return m_journal.Has("buffering"); })) << "no underrun";
                m_room.full = true;
                m_starved = true;
                break;
            case Step::Hold: {
                std::shared_future<void> released = m_release.get_future().share();
                m_player->PostTask(new VeltoTask("hold", [released] { released.wait(); }));
                m_held = true;
                break;
            }
            case Step::Release:
                m_held = false;
                m_release.set_value();
                break;
            case Step::Reported:
                ASSERT_TRUE(test::WaitFor([&] { return m_journal.Has("position 0"); })) << "no report";
                break;
        }
        if (!m_held) {
            Sync();
        }
    }

    MMPlayer& player() { return *m_player; }
    Journal& journal() { return m_journal; }
    Content& content() { return m_content; }

private:
    void Fill() {
        const int checks = m_room.fullChecks;
        m_content.Give(kHigh);
        ASSERT_TRUE(test::WaitFor([&] { return m_content.Drained(); })) << "the buffer took no samples";
        if (m_starved) {
            // The injector waits for the buffer's high mark, then tells the player and asks the decoder.
            ASSERT_TRUE(test::WaitFor([&] { return m_room.fullChecks > checks; })) << "the injector slept on";
            m_starved = false;
        }
    }
    /// Returns once the runner has run everything posted so far.
    void Sync() {
        auto ran = std::make_shared<std::promise<void>>();
        std::future<void> done = ran->get_future();
        m_player->PostTask(new VeltoTask("sync", [ran] { ran->set_value(); }));
        ASSERT_EQ(done.wait_for(test::kDeadline), std::future_status::ready) << "the runner hangs";
    }

    Journal m_journal;
    Content m_content;
    Room m_room;
    Client m_client{m_journal};
    std::promise<void> m_release;
    bool m_held = false;
    bool m_starved = false;              // the injector waits for the buffer to fill again
    std::unique_ptr<MMPlayer> m_player;  // last: it goes first, while what it uses still lives
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    PlayerState state;
    std::vector<std::string> journal;
    bool seekable = true;
    int seekResult = kDemuxOk;
};

using S = Step;
const Case kCases[] = {
    {"PlayWhileLoadingStartsOnceBuffered",
     {S::Load, S::Play, S::Fill},
     STATE_PLAY,
     {"meta", "buffered", "Init", "Play"}},
    {"PauseWhileLoadingCancelsThePendingPlay",
     {S::Load, S::Play, S::Pause, S::Fill},
     STATE_LOADED,
     {"meta", "buffered"}},
    {"ResumeWhileLoadingActsAsPlay",
     {S::Load, S::Resume, S::Fill},
     STATE_PLAY,
     {"meta", "buffered", "Init", "Play"}},
    {"ResumeWhenLoadedStarts",
     {S::Load, S::Fill, S::Resume},
     STATE_PLAY,
     {"meta", "buffered", "Init", "Play"}},
    {"PauseAndResumeWhilePlaying",
     {S::Load, S::Fill, S::Play, S::Pause, S::Resume},
     STATE_PLAY,
     {"meta", "buffered", "Init", "Play", "Pause", "Resume"}},
    {"AnUnderrunPausesTheDecoderAndTheRefillResumesIt",
     {S::Load, S::Fill, S::Play, S::Underrun, S::Fill},
     STATE_PLAY,
     {"meta", "buffered", "Init", "Play", "buffering", "Pause", "buffered", "Resume"}},
    // The decoder is paused already: neither command touches it, and the refill resumes it.
    {"PauseAndResumeWhileBufferingLeaveTheDecoderToTheRefill",
     {S::Load, S::Fill, S::Play, S::Underrun, S::Pause, S::Resume, S::Fill},
     STATE_PLAY,
     {"meta", "buffered", "Init", "Play", "buffering", "Pause", "buffered", "Resume"}},
    {"ARefillWhilePausedLeavesTheDecoderPausedTillTheResume",
     {S::Load, S::Fill, S::Play, S::Underrun, S::Pause, S::Fill},
     STATE_PAUSE,
     {"meta", "buffered", "Init", "Play", "buffering", "Pause"}},
    {"ARefillWhilePausedThenAResumeResumesTheDecoder",
     {S::Load, S::Fill, S::Play, S::Underrun, S::Pause, S::Fill, S::Resume},
     STATE_PLAY,
     {"meta", "buffered", "Init", "Play", "buffering", "Pause", "Resume"}},
    // Refused, the seek leaves the position to the tick again.
    {"ASeekOnContentThatCannotSeekIsRefused",
     {S::Load, S::Fill, S::Play, S::Seek, S::Reported},
     STATE_PLAY,
     {"meta", "buffered", "Init", "Play", "seek refused", "position 0"},
     false},
    {"ASeekWhilePlayingPausesFlushesAndResumesAtTheTarget",
     {S::Load, S::Fill, S::Play, S::Seek, S::Fill},
     STATE_PLAY,
     {"meta", "buffered", "Init", "Play", "Pause", "Flush", "position 5", "seeked", "Resume"}},
    {"ASeekWhilePausedStaysPaused",
     {S::Load, S::Fill, S::Play, S::Pause, S::Seek, S::Fill},
     STATE_PAUSE,
     {"meta", "buffered", "Init", "Play", "Pause", "Flush", "position 5", "seeked"}},
    {"AResumeDuringASeekFromPauseResumesOnceItCompletes",
     {S::Load, S::Fill, S::Play, S::Pause, S::Seek, S::Resume, S::Fill},
     STATE_PLAY,
     {"meta", "buffered", "Init", "Play", "Pause", "Flush", "position 5", "seeked", "Resume"}},
    {"AFailedSeekReportsTheNetworkAndStaysPaused",
     {S::Load, S::Fill, S::Play, S::Seek},
     STATE_PAUSE,
     {"meta", "buffered", "Init", "Play", "Pause", "Flush", "network error"},
     true,
     kDemuxFailed},
    {"StopLetsTheDecoderGo",
     {S::Load, S::Fill, S::Play, S::Stop},
     STATE_STOP,
     {"meta", "buffered", "Init", "Play", "Stop", "Term"}},
    {"ASeekWhenStoppedOpensAgainAndLandsLoadedAtTheTarget",
     {S::Load, S::Fill, S::Play, S::Stop, S::Seek, S::Fill},
     STATE_LOADED,
     {"meta", "buffered", "Init", "Play", "Stop", "Term", "meta", "position 5", "seeked"}},
    // The buffer was enough when the event left the pipeline, but the seek ahead of it flushed the
    // buffer: the event is stale, and only the refill completes the seek.
    {"ABufferEnoughThatASeekOvertookIsSkipped",
     {S::Load, S::Hold, S::Seek, S::Fill, S::Release, S::Fill},
     STATE_LOADED,
     {"meta", "position 5", "seeked"}},
};

class MMPlayerStates : public testing::TestWithParam<Case> {};

TEST_P(MMPlayerStates, FollowsTheCommandsAndEvents) {
    const Case& c = GetParam();
    PlayerRig rig(c.seekable, c.seekResult);
    for (const Step step : c.steps) {
        rig.Do(step);
        if (HasFatalFailure()) {
            return;
        }
    }
    EXPECT_EQ(rig.player().state(), c.state);
    EXPECT_EQ(rig.journal().Lines(), c.journal);
}

INSTANTIATE_TEST_SUITE_P(Commands, MMPlayerStates, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
