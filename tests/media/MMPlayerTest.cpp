// The player's state machine, command by command, over fakes of its demuxer and decoder.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/VeltoTask.h"
#include "media/MMPlayer.h"
#include "support/Wait.h"
#include "support/media/PlayerFakes.h"

namespace {

using test::Content;
using test::Journal;
using test::Room;

constexpr double kTarget = 5.0;  // where every seek goes, in seconds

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
        m_player = std::make_unique<MMPlayer>(&m_client, test::FakeParts(m_content, m_room, m_journal));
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

private:
    void Fill() {
        const int checks = m_room.fullChecks;
        m_content.Give(test::kFakeBufferHigh);
        ASSERT_TRUE(test::WaitFor([&] { return m_content.Drained(); })) << "the buffer took no samples";
        if (m_starved) {
            // The injector waits for the buffer's high mark, then tells the player and asks the decoder.
            ASSERT_TRUE(test::WaitFor([&] { return m_room.fullChecks > checks; })) << "the injector slept on";
            m_starved = false;
        }
    }
    /// Returns once the runner has run everything posted so far, and what those tasks posted in turn (the
    /// decoder's answers to them).
    void Sync() {
        for (int round = 0; round < 2; ++round) {
            auto ran = std::make_shared<std::promise<void>>();
            std::future<void> done = ran->get_future();
            m_player->PostTask(new VeltoTask("sync", [ran] { ran->set_value(); }));
            ASSERT_EQ(done.wait_for(test::kDeadline), std::future_status::ready) << "the runner hangs";
        }
    }

    Journal m_journal;
    Content m_content;
    Room m_room;
    test::JournalClient m_client{m_journal};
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
    // Paused, the seek is over once the decoder shows the picture at the target.
    {"ASeekWhilePausedShowsItsPictureAndStaysPaused",
     {S::Load, S::Fill, S::Play, S::Pause, S::Seek, S::Fill},
     STATE_PAUSE,
     {"meta", "buffered", "Init", "Play", "Pause", "Flush", "ShowPicture", "position 5", "seeked"}},
    {"AResumeDuringASeekFromPauseResumesOnceItCompletes",
     {S::Load, S::Fill, S::Play, S::Pause, S::Seek, S::Resume, S::Fill},
     STATE_PLAY,
     {"meta", "buffered", "Init", "Play", "Pause", "Flush", "position 5", "seeked", "Resume"}},
    {"APauseDuringASeekFromPauseStillShowsThePicture",
     {S::Load, S::Fill, S::Play, S::Pause, S::Seek, S::Pause, S::Fill},
     STATE_PAUSE,
     {"meta", "buffered", "Init", "Play", "Pause", "Flush", "ShowPicture", "position 5", "seeked"}},
    {"AFailedSeekReportsTheNetworkAndStaysPaused",
     {S::Load, S::Fill, S::Play, S::Seek},
     STATE_PAUSE,
     {"meta", "buffered", "Init", "Play", "Pause", "Flush", "network error"},
     true,
     kDemuxFailed},
    {"ALoadWhilePlayingStopsTheFirstContent",
     {S::Load, S::Fill, S::Play, S::Load},
     STATE_LOADING,
     {"meta", "buffered", "Init", "Play", "Stop", "Term", "meta"}},
    {"PlayWhenStoppedDoesNothing",
     {S::Load, S::Fill, S::Play, S::Stop, S::Play},
     STATE_STOP,
     {"meta", "buffered", "Init", "Play", "Stop", "Term"}},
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

// Names the case in the test's listing, rather than its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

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
