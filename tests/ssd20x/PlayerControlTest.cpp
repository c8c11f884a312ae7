// Driving a player on the board: pause, seek, replay after the end, two players taking the decoder from
// each other, HEVC through FFmpeg's decoder, a server that drops its connections, and input that cannot
// play.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../platform/board/BoardHarness.h"
#include "PlayerFixture.h"
#include "media/DemuxerRegistry.h"
#include "media/FFCURLDemuxer.h"
#include "media/FFDemuxer.h"
#include "media/MMPlayer.h"
#include "media/VeltoPlayerFactoryImpl.h"
#include "mi_ao.h"
#include "mi_sys.h"
#include "ssd20x/MMFrame.h"
#include "ssd20x/MMFrameDcod.h"
#include "ssd20x/SSDOutput.h"
#include "ssd20x/VideoSink.h"
#include "support/Wait.h"
#include "support/media/RecordingClient.h"

namespace {

using board_test::Stat;
using player_test::Centre;
using player_test::ClipPath;
using player_test::Near;
using test::PlayerEvents;
using test::RecordingClient;

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x008000;
constexpr uint32_t kYellow = 0xFFFF00;

std::vector<std::string> ThreadNames() {
    std::vector<std::string> names;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* task = readdir(tasks)) {
            std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
            std::string name;
            if (task->d_name[0] != '.' && std::getline(comm, name)) {
                names.push_back(name);
            }
        }
        closedir(tasks);
    }
    return names;
}

class PlayerControlTest : public player_test::BoardPlayerTest<> {
protected:
    static auto Ended() {
        return [](const PlayerEvents& e) { return e.eos > 0 || e.decoderErrors > 0 || e.networkErrors > 0; };
    }
};

TEST_F(PlayerControlTest, PausesSeeksAndResumesAtTheTarget) {
    m_player = std::make_unique<MMPlayer>(&m_client);
    m_player->load(ClipPath("index-first.mp4"));
    m_player->play();
    ASSERT_TRUE(test::WaitFor([] { return Stat("video_frames") >= 3; }));
    m_player->pause();
    ASSERT_TRUE(test::WaitFor([&] { return m_player->state() == STATE_PAUSE; }));
    EXPECT_TRUE(Near(Centre(), kRed)) << std::hex << Centre();
    // Each stream's two threads go by its codec's name.
    const std::vector<std::string> threads = ThreadNames();
    for (const char* name : {"h264-decoder", "h264-display", "aac-decoder", "aac-display"}) {
        EXPECT_NE(std::find(threads.begin(), threads.end(), name), threads.end())
            << name << " in " << testing::PrintToString(threads);
    }
    ASSERT_TRUE(m_player->setPosition(1.5));
    EXPECT_FALSE(m_player->setPosition(std::nan("")));
    EXPECT_FALSE(m_player->setPosition(HUGE_VAL));
    ASSERT_TRUE(m_client.WaitFor([](const PlayerEvents& e) { return e.seekedOk > 0; }));
    EXPECT_EQ(m_player->state(), STATE_PAUSE);  // a seek while paused stays paused
    m_player->resume();
    ASSERT_TRUE(m_client.WaitFor(Ended()));
    const PlayerEvents events = m_client.Events();
    EXPECT_EQ(events.eos, 1);
    EXPECT_EQ(events.decoderErrors + events.networkErrors, 0);
    ASSERT_FALSE(events.positions.empty());
    EXPECT_GE(events.positions.back(), 1.5);
    EXPECT_TRUE(Near(Centre(), kBlue)) << std::hex << Centre();
    // The skipped second was never shown.
    EXPECT_LT(Stat("video_frames"), 40);
}

// Each stream reaches its end on its own: the content ends once, when the last of them has.
TEST_F(PlayerControlTest, EndsOnceWhenItsLongestStreamHasEnded) {
    m_player = std::make_unique<MMPlayer>(&m_client);
    m_player->load(ClipPath("sound-longer.mp4"));
    m_player->play();
    ASSERT_TRUE(m_client.WaitFor(Ended(), std::chrono::seconds(20)));
    // Two of the three seconds of sound at 48 kHz at least, whatever the output still holds: not the one
    // second that the picture lasts.
    EXPECT_GE(Stat("audio_samples"), 96000);
    ASSERT_TRUE(test::WaitFor([] { return Stat("audio_samples") >= 140000; })) << Stat("audio_samples");
    const PlayerEvents events = m_client.Events();
    EXPECT_EQ(events.eos, 1);
    EXPECT_EQ(events.decoderErrors + events.networkErrors, 0);
}

TEST_F(PlayerControlTest, PlaysAgainAfterTheEnd) {
    m_player = std::make_unique<MMPlayer>(&m_client);
    m_player->load(ClipPath("silent.mp4"));
    m_player->play();
    ASSERT_TRUE(m_client.WaitFor([](const PlayerEvents& e) { return e.eos > 0; }));
    const int64_t shown = Stat("video_frames");
    EXPECT_TRUE(Near(Centre(), kBlue)) << std::hex << Centre();
    m_player->play();  // at the end the player still plays: this changes nothing
    ASSERT_TRUE(m_player->setPosition(0));
    ASSERT_TRUE(m_client.WaitFor([&](const PlayerEvents& e) { return e.eos >= 2; }));
    // The clip shows again; how many of its pictures depends on how busy the machine is.
    EXPECT_GT(Stat("video_frames"), shown);
    EXPECT_EQ(m_client.Events().decoderErrors, 0);
}

TEST_F(PlayerControlTest, TwoPlayersHandTheDecoderBackAndForth) {
    InitVideoPlayback();
    RecordingClient otherClient;
    std::unique_ptr<VeltoPlayer> first(GetPlayerFactory()->CreatePlayer(&m_client));
    std::unique_ptr<VeltoPlayer> second(GetPlayerFactory()->CreatePlayer(&otherClient));
    ASSERT_TRUE(first->load(ClipPath("clip.ts")));
    ASSERT_TRUE(first->play());
    ASSERT_TRUE(m_client.WaitFor(
        [](const PlayerEvents& e) { return !e.positions.empty() && e.positions.back() > 0.3; }));
    EXPECT_TRUE(Near(Centre(), kRed)) << std::hex << Centre();

    ASSERT_TRUE(second->load(ClipPath("master.m3u8")));
    ASSERT_TRUE(second->play());
    ASSERT_TRUE(m_client.WaitFor([](const PlayerEvents& e) { return e.revoked == 1; }));
    ASSERT_TRUE(otherClient.WaitFor([](const PlayerEvents& e) { return e.eos > 0 || e.decoderErrors > 0; }));
    EXPECT_EQ(otherClient.Events().decoderErrors, 0);
    EXPECT_TRUE(Near(Centre(), kGreen)) << std::hex << Centre();

    // The first takes it back and goes on from where it was.
    const std::vector<double> before = m_client.Events().positions;
    const double kept = before.back();
    const size_t reportedBefore = before.size();
    ASSERT_TRUE(first->play());
    ASSERT_TRUE(otherClient.WaitFor([](const PlayerEvents& e) { return e.revoked == 1; }));
    ASSERT_TRUE(m_client.WaitFor([](const PlayerEvents& e) { return e.eos > 0 || e.decoderErrors > 0; }));
    const PlayerEvents events = m_client.Events();
    EXPECT_EQ(events.decoderErrors, 0);
    EXPECT_EQ(events.seekedOk, 1);
    EXPECT_GE(events.positions.back(), kept);
    // Nor does it fall back on the way, to 0 before its first frame or to sound long before the target.
    ASSERT_GT(events.positions.size(), reportedBefore);
    EXPECT_GE(*std::min_element(events.positions.begin() + reportedBefore, events.positions.end()),
              kept - 0.5);
    EXPECT_TRUE(Near(Centre(), kBlue)) << std::hex << Centre() << " " << std::dec << Stat("video_frames");
    first.reset();
    second.reset();
    TermVideoPlayback();
}

// A player whose runner can't be interrupted (here: opening a pipe that no one writes, as a name lookup
// that never answers would hold it) still gives the decoder up to the next player within the revoke's wait.
TEST_F(PlayerControlTest, AStuckPlayerDoesNotHoldUpTheNextOne) {
    InitVideoPlayback();
    const std::string fifo = testing::TempDir() + "stuck-" + std::to_string(getpid()) + ".ts";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    RecordingClient otherClient;
    std::unique_ptr<VeltoPlayer> stuck(GetPlayerFactory()->CreatePlayer(&m_client));
    std::unique_ptr<VeltoPlayer> next(GetPlayerFactory()->CreatePlayer(&otherClient));
    ASSERT_TRUE(stuck->load(fifo));
    ASSERT_TRUE(stuck->play());
    ASSERT_TRUE(next->load(ClipPath("clip.ts")));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(next->play());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(otherClient.WaitFor([](const PlayerEvents& e) { return e.eos > 0 || e.decoderErrors > 0; }));
    EXPECT_EQ(otherClient.Events().decoderErrors, 0);
    // A writer that comes and goes lets the stuck open end, and the player with it.
    close(open(fifo.c_str(), O_WRONLY));
    stuck.reset();
    next.reset();
    unlink(fifo.c_str());
    TermVideoPlayback();
}

// The window, volume and mute may come first, before the player has anything to apply them to.
TEST_F(PlayerControlTest, PlacesTheVideoInItsWindowAndSetsTheVolume) {
    m_player = std::make_unique<MMPlayer>(&m_client);
    ASSERT_TRUE(m_player->setWindow(640, 360, 320, 192));
    ASSERT_TRUE(m_player->setVolume(0.0));
    m_player->load(ClipPath("clip.ts"));
    m_player->play();
    ASSERT_TRUE(test::WaitFor([] { return Stat("video_frames") >= 3; }));
    const board_test::Picture picture = board_test::Screenshot();
    ASSERT_FALSE(picture.pixels.empty());
    EXPECT_TRUE(Near(picture.At(800, 450), kRed)) << std::hex << picture.At(800, 450);
    EXPECT_EQ(picture.At(100, 100), 0u);
    EXPECT_EQ(picture.At(1000, 600), 0u);

    // A page's volume beyond the range holds at its end; the player takes the loudest.
    for (const auto& [volume, expected] : {std::pair{1.0, 30}, std::pair{-5.0, -60}, std::pair{1e300, 30}}) {
        ASSERT_TRUE(m_player->setVolume(volume));
        ASSERT_TRUE(test::WaitFor([expected = expected] {
            MI_S32 db = 0;
            return MI_AO_GetVolume(0, &db) == MI_SUCCESS && db == expected;
        })) << volume;
    }
    ASSERT_TRUE(m_player->setMute(true));
    ASSERT_TRUE(test::WaitFor([] {
        MI_BOOL muted = false;
        return MI_AO_GetMute(0, &muted) == MI_SUCCESS && muted;
    }));
}

// The video path takes the window on the panel: a stream larger than the panel shows scaled into it, a
// window off the panel hides the picture until one on it comes, and the next player finds the path free.
TEST_F(PlayerControlTest, AStreamLargerThanThePanelShowsWithinItAndLeavesThePathFree) {
    m_player = std::make_unique<MMPlayer>(&m_client);
    m_player->load(ClipPath("full-hd.mp4"));
    m_player->play();
    ASSERT_TRUE(test::WaitFor([] { return Stat("video_frames") >= 3; }));
    EXPECT_TRUE(Near(Centre(), kYellow)) << std::hex << Centre();
    ASSERT_TRUE(m_player->setWindow(5000, 5000, 320, 240));
    EXPECT_TRUE(test::WaitFor([] { return Centre() == 0; })) << std::hex << Centre();
    // A window of the picture's shape far larger than the panel, around its middle: sides whose products
    // with the picture's lie beyond 32 bits. (One of another shape would show its picture off the panel.)
    ASSERT_TRUE(m_player->setWindow(640 - 960000000, 360 - 540000000, 1920000000, 1080000000));
    ASSERT_TRUE(m_player->setPosition(0));  // the clip may have ended meanwhile: its pictures come again
    EXPECT_TRUE(test::WaitFor([] { return Near(Centre(), kYellow); })) << std::hex << Centre();
    EXPECT_EQ(m_client.Events().decoderErrors, 0);
    m_player.reset();

    m_player = std::make_unique<MMPlayer>(&m_client);
    const int64_t shown = Stat("video_frames");
    m_player->load(ClipPath("silent.mp4"));
    m_player->play();
    ASSERT_TRUE(test::WaitFor([&] { return Stat("video_frames") >= shown + 3; }));
    EXPECT_TRUE(test::WaitFor([] { return Near(Centre(), kRed) || Near(Centre(), kBlue); }))
        << std::hex << Centre();
}

// A software decoder's picture with a side beyond the scaler's 16-bit fields is dropped, not copied by its
// own size into a buffer made for the side cut to 16 bits; a picture that fits still shows.
TEST_F(PlayerControlTest, DropsASoftwarePictureLargerThanTheScalerTakes) {
    setenv("USE_FFMPEG_DECODER", "1", 1);
    VideoSink sink(0, 0, 320, 240);
    for (const auto& [width, height, shows] :
         {std::tuple{65536 + 320, 16, false}, std::tuple{320, 65536 + 240, false},
          std::tuple{320, 240, true}}) {
        AvFramePtr picture(av_frame_alloc());
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = width;
        picture->height = height;
        ASSERT_EQ(av_frame_get_buffer(picture.get(), 0), 0);
        MMFrame* frame = CreateMediaFrame(StreamType::Video, 0, 40);
        frame->SetAVFrame(picture.release());
        EXPECT_TRUE(sink.Output(frame));
        EXPECT_EQ(sink.Showed(), shows) << width << "x" << height;
    }
}

// A set-up that the display refuses half-way takes back what it made: the next one finds the path free.
TEST_F(PlayerControlTest, AVideoPathRefusedHalfWayLeavesNothingMade) {
    EXPECT_FALSE(SSD_VOUT_Init(PlaneWindow{0, 0, 1920, 1080}));  // larger than the board's panel
    EXPECT_TRUE(SSD_VOUT_Init(PlaneWindow{0, 0, 1280, 720}));
    EXPECT_TRUE(SSD_VOUT_Deinit());
}

// A clip with B-frames decodes its first picture before the time it shows it: the token that stands for
// that picture bears its time to show, so that the display does not take it for one before the start.
TEST_F(PlayerControlTest, TheFirstPictureOfAReorderingClipBearsTheTimeItShows) {
    FFDemuxer demuxer(nullptr);
    ASSERT_EQ(demuxer.Open(ClipPath("index-first.mp4").c_str()), kDemuxOk);
    MMAudioCodec audio;
    MMVideoCodec video;
    ASSERT_EQ(demuxer.GetCodec(&audio, &video), kDemuxOk);
    const std::unique_ptr<MMFrameDcod> decoder(CreateFrameDecoder("h264", 0, &video));
    ASSERT_NE(decoder, nullptr);
    std::unique_ptr<MMSample> sample;
    do {
        MMSample* read = nullptr;
        ASSERT_EQ(demuxer.Read(&read), kDemuxOk);
        sample.reset(read);
    } while (sample->GetStreamType() != StreamType::Video);
    ASSERT_LT(sample->GetDTS(), sample->GetPTS());  // the clip reorders
    MMFrame* frame = nullptr;
    ASSERT_TRUE(decoder->DecodeSample(sample.get(), frame));
    const std::unique_ptr<MMFrame> token(frame);
    EXPECT_EQ(token->GetPTS(), ToMs(sample->GetPTS()));
}

struct BadInput {
    const char* name;
    bool networkError;  // else a decoder error, or an end
    bool decoderError;
};

class PlayerBadInputTest : public PlayerControlTest, public testing::WithParamInterface<BadInput> {};

TEST_P(PlayerBadInputTest, EndsInAnErrorOrAnEnd) {
    const BadInput input = GetParam();
    m_player = std::make_unique<MMPlayer>(&m_client);
    m_player->load(ClipPath(input.name));
    m_player->play();
    ASSERT_TRUE(m_client.WaitFor(Ended()));
    const PlayerEvents events = m_client.Events();
    EXPECT_EQ(events.networkErrors > 0, input.networkError);
    EXPECT_EQ(events.decoderErrors > 0, input.decoderError);
}

constexpr BadInput kBadInputs[] = {
    {"missing.mp4", true, false},
    {"random.mp4", false, true},     // reached, but no media: corrupt content, not the network
    {"truncated.ts", false, false},  // plays what there is, then ends
    {"oversized.mp4", false, true},
    {"mpeg4.mp4", false, true},    // not for the H.264 decoder: an error, not a black picture
    {"tone.wav", false, true},     // nothing that any stream decoder takes
    {"retuned.ts", false, false},  // its sound changes rate and channels half way
};

INSTANTIATE_TEST_SUITE_P(Inputs, PlayerBadInputTest, testing::ValuesIn(kBadInputs),
                         [](const testing::TestParamInfo<BadInput>& info) {
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

TEST_F(PlayerControlTest, StopsPromptlyWhileTheServerStalls) {
    setenv("VELTO_FFMPEG_CURL", "1", 1);
    test::LoopbackServer server(
        [](const test::HttpRequest&, int, test::HttpConnection& connection) { connection.Stall(); });
    m_player = std::make_unique<MMPlayer>(&m_client);
    m_player->load(server.Url("/clip.ts"));
    m_player->play();
    ASSERT_TRUE(test::WaitFor([&] { return server.Connections() > 0; }));
    const auto start = std::chrono::steady_clock::now();
    m_player.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(m_client.Events().networkErrors, 0);  // a stop reports nothing
}

// The chip's channel decodes H.264 only; with USE_FFMPEG_DECODER an HEVC clip plays through FFmpeg's
// decoder, its pictures on the plane as the hardware's would be.
TEST_F(PlayerControlTest, PlaysHevcThroughFFmpegsDecoder) {
    setenv("USE_FFMPEG_DECODER", "1", 1);
    m_player = std::make_unique<MMPlayer>(&m_client);
    ASSERT_TRUE(m_player->load(ClipPath("hevc.mp4")));
    ASSERT_TRUE(m_player->play());
    ASSERT_TRUE(test::WaitFor([] { return Stat("video_frames") >= 5; }));
    EXPECT_TRUE(Near(Centre(), kRed)) << std::hex << Centre();
    ASSERT_TRUE(m_client.WaitFor(Ended()));
    unsetenv("USE_FFMPEG_DECODER");
    EXPECT_EQ(m_client.Events().eos, 1);
    EXPECT_EQ(m_client.Events().decoderErrors, 0);
    // Pictures decoded too late on a busy machine are dropped: the last second's still show.
    EXPECT_TRUE(Near(Centre(), kBlue)) << std::hex << Centre();
}

// Through the download engine, a server that drops every connection a third of the way into what it was
// asked for: the reader takes up where the last one stopped, and the clip plays to its end, every picture
// shown.
TEST_F(PlayerControlTest, PlaysToTheEndOverDroppedConnections) {
    setenv("VELTO_FFMPEG_CURL", "1", 1);
    std::atomic<int> requests{0};
    test::LoopbackServer server([&](const test::HttpRequest& request, int, test::HttpConnection& connection) {
        ++requests;
        std::ifstream in(ClipPath("clip.ts"), std::ios::binary | std::ios::ate);
        const int64_t size = int64_t(in.tellg());
        const int64_t from = request.rangeStart >= 0 ? request.rangeStart : 0;
        player_test::ServeClipPart(request, connection, std::max<int64_t>((size - from) / 3, 4096));
    });
    m_player = std::make_unique<MMPlayer>(&m_client);
    ASSERT_TRUE(m_player->load(server.Url("/clip.ts")));
    ASSERT_TRUE(m_player->play());
    ASSERT_TRUE(m_client.WaitFor(Ended(), std::chrono::seconds(60)));
    unsetenv("VELTO_FFMPEG_CURL");
    EXPECT_EQ(m_client.Events().eos, 1);
    EXPECT_EQ(m_client.Events().networkErrors, 0);
    EXPECT_EQ(m_client.Events().decoderErrors, 0);
    // None lost on the way: every picture reaches the decoder, though a display starved on a busy machine
    // may drop some of them as late.
    EXPECT_EQ(Stat("video_decoded"), 50) << "of the clip's 50";
    EXPECT_GT(requests.load(), 2);
}

// The server sends the head and half the rest of a clip and then nothing, holding the connection open: with
// the reader of either kind waiting on the network, stopping the player and then ending it return at once.
class PlayerStalledReadTest : public PlayerControlTest, public testing::WithParamInterface<bool> {};

TEST_P(PlayerStalledReadTest, StopsAndEndsPromptly) {
    if (GetParam()) {
        setenv("VELTO_FFMPEG_CURL", "1", 1);
    }
    std::atomic<bool> stalled{false};
    test::LoopbackServer server([&](const test::HttpRequest& request, int, test::HttpConnection& connection) {
        std::ifstream in(ClipPath("index-first.mp4"), std::ios::binary | std::ios::ate);
        player_test::ServeClipPart(request, connection, int64_t(in.tellg()) / 2);
        stalled = true;
        connection.Stall();
    });
    m_player = std::make_unique<MMPlayer>(&m_client);
    m_player->load(server.Url("/index-first.mp4"));
    m_player->play();
    ASSERT_TRUE(m_client.WaitFor([](const PlayerEvents& e) { return e.metaReady > 0; }));
    ASSERT_TRUE(test::WaitFor([&] { return stalled.load(); }));
    auto start = std::chrono::steady_clock::now();
    m_player->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    start = std::chrono::steady_clock::now();
    m_player.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(m_client.Events().networkErrors, 0);
}

INSTANTIATE_TEST_SUITE_P(Readers, PlayerStalledReadTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Downloader" : "FFmpeg");
                         });

// Gives the readers of the demuxers made while it lives a policy of its own.
class ScopedRecoveryPolicy {
public:
    explicit ScopedRecoveryPolicy(const RecoveryPolicy& policy)
        : m_saved(FFCURLDemuxer::GetRecoveryPolicy()) {
        FFCURLDemuxer::SetRecoveryPolicy(policy);
    }
    ~ScopedRecoveryPolicy() { FFCURLDemuxer::SetRecoveryPolicy(m_saved); }

private:
    RecoveryPolicy m_saved;
};

// The server drops the clip half way and answers no more: the player says so once its reader's policy
// is spent, and no sooner.
TEST_F(PlayerControlTest, ReportsALostServer) {
    setenv("VELTO_FFMPEG_CURL", "1", 1);
    std::atomic<int> refused{0};
    test::LoopbackServer server(
        [&](const test::HttpRequest& request, int index, test::HttpConnection& connection) {
            if (index > 0) {
                ++refused;
                connection.Send(
                    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                return;
            }
            std::ifstream in(ClipPath("clip.ts"), std::ios::binary | std::ios::ate);
            player_test::ServeClipPart(request, connection, int64_t(in.tellg()) / 2);
        });
    RecoveryPolicy policy = FFCURLDemuxer::GetRecoveryPolicy();
    policy.retries = 2;
    policy.retryWait = 1;
    const ScopedRecoveryPolicy shortPolicy(policy);
    m_player = std::make_unique<MMPlayer>(&m_client);
    m_player->load(server.Url("/clip.ts"));
    m_player->play();
    ASSERT_TRUE(m_client.WaitFor(Ended(), std::chrono::seconds(30)));
    EXPECT_GT(m_client.Events().networkErrors, 0);  // a failed transfer is no end of the clip
    EXPECT_EQ(m_client.Events().eos, 0);
    EXPECT_GE(refused.load(), int(policy.retries)) << "the reader gave up before its policy was spent";
}

// Through the download engine, servers whose answers can't give the whole clip: the player reports a
// network error, never the end of the clip.
struct HostileServer {
    const char* name;
    // Answers a request for the clip's bytes `body`; `index` counts the connections.
    std::function<void(const test::HttpRequest&, int index, const std::string& body, test::HttpConnection&)>
        answer;
};

void PrintTo(const HostileServer& server, std::ostream* os) {
    *os << server.name;
}

std::string ClipBytes(const std::string& name) {
    std::ifstream in(ClipPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first connection breaks off half way; the reconnections start where they were asked, and announce
// the rest of the clip as their range, but say and send only half of it.
void HalfOfEveryRange(const test::HttpRequest& request, int index, const std::string& body,
                      test::HttpConnection& connection) {
    const auto size = int64_t(body.size());
    if (index == 0) {
        connection.Send("HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nContent-Length: " + std::to_string(size) +
                        "\r\nConnection: close\r\n\r\n") &&
            connection.Send(body.data(), size_t(size / 2));
        return;
    }
    const int64_t from = std::min(std::max<int64_t>(request.rangeStart, 0), size - 1);
    const int64_t half = (size - from + 1) / 2;
    connection.Send("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + "-" +
                    std::to_string(size - 1) + "/" + std::to_string(size) +
                    "\r\nContent-Length: " + std::to_string(half) + "\r\nConnection: close\r\n\r\n") &&
        connection.Send(body.data() + from, size_t(half));
}

void TwoLengths(const test::HttpRequest&, int, const std::string& body, test::HttpConnection& connection) {
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size() / 2) +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n") &&
        connection.Send(body);
}

// Half the clip in a good chunk, then a chunk whose size is no hexadecimal number.
void ChunkSizeNotHex(const test::HttpRequest&, int, const std::string& body,
                     test::HttpConnection& connection) {
    const size_t half = body.size() / 2;
    char size[32];
    snprintf(size, sizeof(size), "%zx\r\n", half);
    connection.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n") &&
        connection.Send(size) && connection.Send(body.substr(0, half)) && connection.Send("\r\nzz\r\n") &&
        connection.Send(body.substr(half));
}

void StallsHalfWay(const test::HttpRequest& request, int, const std::string& body,
                   test::HttpConnection& connection) {
    const int64_t from = std::max<int64_t>(request.rangeStart, 0);
    player_test::ServeClipPart(request, connection, std::max<int64_t>(int64_t(body.size()) / 2 - from, 0));
    connection.Stall();
}

class PlayerHostileServerTest : public PlayerControlTest,
                                public testing::WithParamInterface<HostileServer> {};

TEST_P(PlayerHostileServerTest, ReportsANetworkErrorAndNoEnd) {
    setenv("VELTO_FFMPEG_CURL", "1", 1);
    const std::string body = ClipBytes("clip.ts");
    ASSERT_FALSE(body.empty());
    const HostileServer& hostile = GetParam();
    test::LoopbackServer server(
        [&](const test::HttpRequest& request, int index, test::HttpConnection& connection) {
            hostile.answer(request, index, body, connection);
        });
    FFCURLDemuxer::SetRecoveryPolicy({10, 2, 1, 2000, 2000});
    m_player = std::make_unique<MMPlayer>(&m_client);
    m_player->load(server.Url("/clip.ts"));
    m_player->play();
    const bool ended = m_client.WaitFor(Ended(), std::chrono::seconds(30));
    FFCURLDemuxer::SetRecoveryPolicy({10, 5, 10, 60000, 60000});
    ASSERT_TRUE(ended);
    EXPECT_GT(m_client.Events().networkErrors, 0);
    EXPECT_EQ(m_client.Events().eos, 0);
}

const HostileServer kHostileServers[] = {
    {"HalfOfEveryRange", HalfOfEveryRange},
    {"TwoLengths", TwoLengths},
    {"ChunkSizeNotHex", ChunkSizeNotHex},
    {"StallsHalfWay", StallsHalfWay},
};

INSTANTIATE_TEST_SUITE_P(Servers, PlayerHostileServerTest, testing::ValuesIn(kHostileServers),
                         [](const testing::TestParamInfo<HostileServer>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
