// The player on the board: generated clips play to their end, their pictures reach the video plane and
// their sound the audio output, through FFmpeg's own I/O and through the download engine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../platform/board/BoardHarness.h"
#include "PlayerFixture.h"
#include "downloader/LoopbackServer.h"
#include "media/DemuxerRegistry.h"
#include "media/MMPlayer.h"
#include "mi_sys.h"
#include "support/Wait.h"
#include "support/media/RecordingClient.h"

namespace {

using board_test::Stat;
using test::PlayerEvents;
using namespace player_test;

struct Clip {
    const char* name;
    bool video;
    bool audio;
    uint32_t first;  // the colour of the first second, 0 when there is no picture
    uint32_t last;
};

constexpr Clip kClips[] = {
    {"index-last.mp4", true, true, 0xFF0000, 0x0000FF},
    {"index-first.mp4", true, true, 0xFF0000, 0x0000FF},
    {"clip.mkv", true, true, 0xFF0000, 0x0000FF},
    {"clip.ts", true, true, 0xFF0000, 0x0000FF},
    {"silent.mp4", true, false, 0xFF0000, 0x0000FF},
    {"tone.mp3", false, true, 0, 0},
    {"tone.ogg", false, true, 0, 0},
    {"master.m3u8", true, true, 0x008000, 0x008000},
};

// FFmpeg's own I/O on files; the download engine from a loopback server; the VM demuxer that probes the
// first bytes through the download engine before it chooses.
enum class Road { FFmpegIO, Downloader, Probe };

class PlayerOnBoardTest : public BoardPlayerTest<testing::TestWithParam<std::tuple<Clip, Road>>> {
protected:
    void SetUp() override {
        // Read once in a process: each case runs in its own.
        if (std::get<1>(GetParam()) == Road::Downloader) {
            setenv("VELTO_FFMPEG_CURL", "1", 1);
        } else if (std::get<1>(GetParam()) == Road::Probe) {
            setenv("VELTO_ENABLE_VMDEMUX", "1", 1);
            setenv("VELTO_DEMUXER_PROBE", "1", 1);
        }
        BoardPlayerTest::SetUp();
    }

    std::string Url(const Clip& clip) {
        if (std::get<1>(GetParam()) == Road::FFmpegIO) {
            return ClipPath(clip.name);
        }
        if (!m_server) {
            m_server = std::make_unique<test::LoopbackServer>(
                [](const test::HttpRequest& request, int, test::HttpConnection& connection) {
                    ServeClip(request, connection);
                });
        }
        return m_server->Url(std::string("/") + clip.name);
    }

    std::unique_ptr<test::LoopbackServer> m_server;
};

TEST_P(PlayerOnBoardTest, PlaysToTheEndWithPicturesAndSound) {
    const Clip clip = std::get<0>(GetParam());
    m_player = std::make_unique<MMPlayer>(&m_client);
    ASSERT_TRUE(m_player->load(Url(clip)));
    ASSERT_TRUE(m_player->play());
    ASSERT_TRUE(
        m_client.WaitFor([](const PlayerEvents& e) { return e.metaReady > 0 || e.networkErrors > 0; }));
    PlayerEvents events = m_client.Events();
    ASSERT_EQ(events.networkErrors, 0);
    EXPECT_EQ(events.hasVideo, clip.video);
    EXPECT_EQ(events.hasAudio, clip.audio);
    if (clip.video) {
        // The first second's colour shows before the last's. Looked for from the start, as a screenshot
        // on a slow machine may take long enough to miss a check made a few pictures in.
        uint32_t seen = 0;
        ASSERT_TRUE(test::WaitFor([&] {
            seen = Centre();
            return Near(seen, clip.first) || Near(seen, clip.last);
        }));
        EXPECT_TRUE(Near(seen, clip.first)) << std::hex << seen;
    }
    ASSERT_TRUE(m_client.WaitFor([](const PlayerEvents& e) { return e.eos > 0 || e.decoderErrors > 0; }));
    events = m_client.Events();
    EXPECT_EQ(events.decoderErrors, 0);
    ASSERT_FALSE(events.positions.empty());
    EXPECT_GT(events.positions.back(), 1.0);
    EXPECT_LE(events.positions.back(), 2.1);
    if (clip.video) {
        // Not every picture: on a busy machine those that come late are dropped. The last second's show.
        EXPECT_TRUE(Near(Centre(), clip.last)) << std::hex << Centre();
    } else {
        EXPECT_EQ(Stat("video_frames"), 0);
    }
    if (clip.audio) {
        // Two seconds at 48 kHz, less what the output still holds at the end.
        EXPECT_TRUE(test::WaitFor([] { return Stat("audio_samples") >= 80000; })) << Stat("audio_samples");
    } else {
        EXPECT_EQ(Stat("audio_samples"), 0);
    }
}

std::string ClipName(const testing::TestParamInfo<std::tuple<Clip, Road>>& info) {
    std::string name = std::get<0>(info.param).name;
    for (char& c : name) {
        c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    constexpr const char* kRoads[] = {"_FFmpegIO", "_Downloader", "_Probe"};
    return name + kRoads[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Clips, PlayerOnBoardTest,
                         testing::Combine(testing::ValuesIn(kClips),
                                          testing::Values(Road::FFmpegIO, Road::Downloader, Road::Probe)),
                         ClipName);

}  // namespace
