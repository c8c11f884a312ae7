// Seeking a paused player on the board: the panel shows the picture at the new position before the seek is
// reported, the player stays paused with it, and plays on from there.
#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <memory>

#include "../platform/board/BoardHarness.h"
#include "PlayerFixture.h"
#include "media/DemuxerRegistry.h"
#include "media/MMPlayer.h"
#include "mi_sys.h"
#include "support/Wait.h"
#include "support/media/RecordingClient.h"

namespace {

using board_test::Stat;
using player_test::Centre;
using player_test::ClipPath;
using player_test::Near;
using test::PlayerEvents;

// The clip's first second is red, its second blue, with a key frame at the start of each.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

class PlayerSeekTest : public player_test::BoardPlayerTest<> {
protected:
    /// Plays the clip's first pictures and pauses on them.
    void PlayAndPause() {
        m_player = std::make_unique<MMPlayer>(&m_client);
        m_player->load(ClipPath("index-first.mp4"));
        m_player->play();
        ASSERT_TRUE(test::WaitFor([] { return Stat("video_frames") >= 3; }));
        m_player->pause();
        ASSERT_TRUE(test::WaitFor([&] { return m_player->state() == STATE_PAUSE; }));
    }
    /// Seeks and waits for the report; the seek's count of pictures shown meanwhile.
    int64_t SeekTo(double seconds, int seeks) {
        const int64_t before = Stat("video_frames");
        EXPECT_TRUE(m_player->setPosition(seconds));
        EXPECT_TRUE(m_client.WaitFor([&](const PlayerEvents& e) { return e.seekedOk >= seeks; }));
        return Stat("video_frames") - before;
    }
};

TEST_F(PlayerSeekTest, APausedSeekShowsThePictureAtItsTargetBeforeItIsReported) {
    PlayAndPause();
    ASSERT_TRUE(Near(Centre(), kRed)) << std::hex << Centre();
    // Each seek is reported once its picture is on the panel: no waiting after the report.
    struct {
        double target;
        uint32_t colour;
    } const kSeeks[] = {{1.5, kBlue}, {0.2, kRed}, {1.2, kBlue}};
    int seeks = 0;
    for (const auto& seek : kSeeks) {
        const int64_t shown = SeekTo(seek.target, ++seeks);
        EXPECT_TRUE(Near(Centre(), seek.colour)) << seek.target << ": " << std::hex << Centre();
        EXPECT_GE(shown, 1) << seek.target;
        EXPECT_EQ(m_player->state(), STATE_PAUSE) << seek.target;
    }
    // From the last picture shown it plays on to the end, without the first second again.
    const int64_t held = Stat("video_frames");
    m_player->resume();
    ASSERT_TRUE(m_client.WaitFor([](const PlayerEvents& e) { return e.eos > 0 || e.decoderErrors > 0; }));
    const PlayerEvents events = m_client.Events();
    EXPECT_EQ(events.eos, 1);
    EXPECT_EQ(events.decoderErrors + events.networkErrors, 0);
    ASSERT_FALSE(events.positions.empty());
    EXPECT_GE(events.positions.back(), 1.2);
    EXPECT_GT(Stat("video_frames"), held);
    EXPECT_LE(Stat("video_frames") - held, 25);
    EXPECT_TRUE(Near(Centre(), kBlue)) << std::hex << Centre();
}

// A resume that comes while the paused seek looks for its picture is carried out once the seek is over.
TEST_F(PlayerSeekTest, AResumeDuringAPausedSeekPlaysOnFromTheTarget) {
    PlayAndPause();
    ASSERT_TRUE(m_player->setPosition(1.5));
    m_player->resume();
    ASSERT_TRUE(m_client.WaitFor([](const PlayerEvents& e) { return e.seekedOk > 0; }));
    ASSERT_TRUE(m_client.WaitFor([](const PlayerEvents& e) { return e.eos > 0 || e.decoderErrors > 0; }));
    const PlayerEvents events = m_client.Events();
    EXPECT_EQ(events.eos, 1);
    EXPECT_EQ(events.decoderErrors + events.networkErrors, 0);
    EXPECT_EQ(m_player->state(), STATE_PLAY);
    EXPECT_TRUE(Near(Centre(), kBlue)) << std::hex << Centre();
}

}  // namespace
