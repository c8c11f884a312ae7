// The bridge between the engine and its player: what it relays, what it holds back, and where it takes up
// again after another player had the decoder.
#include "media/VideoPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "support/Wait.h"
#include "support/media/PlayerFakes.h"

namespace {

constexpr const char* kUrl = "fake://clip";

class VideoPlayerTest : public testing::Test {
protected:
    bool Logged(const std::string& line) {
        for (const std::string& l : m_content.Log()) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }

    test::Journal m_journal;
    test::Content m_content;
    test::Room m_room;
    test::JournalClient m_client{m_journal};
};

TEST_F(VideoPlayerTest, RelaysAPositionOnlyWhenItMoves) {
    VideoPlayer bridge(&m_client, test::FakeParts(m_content, m_room, m_journal));
    for (const double seconds : {1.0, 1.0, 2.0, 2.0, 1.0}) {
        bridge.notifyPosition(seconds);
    }
    EXPECT_EQ(m_journal.Lines(), (std::vector<std::string>{"position 1", "position 2", "position 1"}));
}

TEST_F(VideoPlayerTest, HoldsBufferedBackUntilTheMetadataOfTheLastLoad) {
    m_content.openResult = kDemuxFailed;  // the load brings no metadata of its own
    VideoPlayer bridge(&m_client, test::FakeParts(m_content, m_room, m_journal));
    bridge.notifyBuffered();
    bridge.notifyMetaReady(640, 360, 60, true, true);
    bridge.notifyBuffered();
    ASSERT_TRUE(bridge.load(kUrl));
    ASSERT_TRUE(test::WaitFor([&] { return m_journal.Has("load failed"); }));
    bridge.notifyBuffered();
    bridge.notifyMetaReady(640, 360, 60, true, true);
    bridge.notifyBuffered();
    EXPECT_EQ(m_journal.Lines(),
              (std::vector<std::string>{"meta", "buffered", "load failed", "meta", "buffered"}));
}

struct RevokeCase {
    const char* name;
    bool play;
    double seekTo;                 // a seek still pending at the revoke; NaN for none
    double reported;               // the last position reported; 0 for none
    bool pauseAfter;               // paused after it played
    bool stopAfter;                // stopped after it played
    bool revoked;                  // the revoke stops it and tells its client
    std::vector<std::string> log;  // what its demuxers were asked, up to a seek to 99 s after the require
};

const double kNone = std::nan("");

const RevokeCase kRevokeCases[] = {
    {"ResumesAtTheLastReportedPosition",
     true,
     kNone,
     12,
     false,
     false,
     true,
     {"open fake://clip", "open fake://clip", "seek 12", "seek 99"}},
    {"ResumesAtAPendingSeekRatherThanTheLastPosition",
     true,
     30,
     12,
     false,
     false,
     true,
     {"open fake://clip", "seek 30", "open fake://clip", "seek 30", "seek 99"}},
    {"ResumesFromTheStartWhenNoPositionWasReported",
     true,
     kNone,
     0,
     false,
     false,
     true,
     {"open fake://clip", "open fake://clip", "seek 99"}},
    {"APausedPlayerIsRevokedAsAPlayingOne",
     true,
     kNone,
     12,
     true,
     false,
     true,
     {"open fake://clip", "open fake://clip", "seek 12", "seek 99"}},
    {"APlayerThatNeverPlayedIsLeftAlone",
     false,
     kNone,
     12,
     false,
     false,
     false,
     {"open fake://clip", "seek 99"}},
    // Stopped, its player opens again only for the seek.
    {"AStoppedPlayerIsLeftAlone",
     true,
     kNone,
     12,
     false,
     true,
     false,
     {"open fake://clip", "open fake://clip", "seek 99"}},
};

// Names the case in the test's listing, rather than its bytes.
void PrintTo(const RevokeCase& c, std::ostream* os) {
    *os << c.name;
}

class VideoPlayerRevokeTest : public VideoPlayerTest, public testing::WithParamInterface<RevokeCase> {};

TEST_P(VideoPlayerRevokeTest, TakesUpWhereItWasWhenItGetsTheDecoderBack) {
    const RevokeCase& c = GetParam();
    VideoPlayer bridge(&m_client, test::FakeParts(m_content, m_room, m_journal));
    ASSERT_TRUE(bridge.load(kUrl));
    ASSERT_TRUE(test::WaitFor([&] { return Logged("open fake://clip"); }));
    if (c.play) {
        ASSERT_TRUE(bridge.play());
    }
    if (!std::isnan(c.seekTo)) {
        ASSERT_TRUE(bridge.setPosition(c.seekTo));
        ASSERT_TRUE(test::WaitFor([&] { return Logged("seek 30"); }));
    }
    if (c.reported > 0) {
        bridge.notifyPosition(c.reported);
    }
    if (c.pauseAfter) {
        bridge.pause();
    }
    if (c.stopAfter) {
        bridge.stop();
    }
    bridge.onResourceRevoked();
    EXPECT_EQ(m_journal.Has("revoked"), c.revoked);
    EXPECT_EQ(bridge.isResourceInvoked(), !c.revoked);
    bridge.onResourceRequire();
    EXPECT_TRUE(bridge.isResourceInvoked());
    // Everything the require asked of the player comes before this seek.
    ASSERT_TRUE(bridge.setPosition(99));
    ASSERT_TRUE(test::WaitFor([&] { return Logged("seek 99"); }));
    EXPECT_EQ(m_content.Log(), c.log);
}

INSTANTIATE_TEST_SUITE_P(Revokes, VideoPlayerRevokeTest, testing::ValuesIn(kRevokeCases),
                         [](const testing::TestParamInfo<RevokeCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
