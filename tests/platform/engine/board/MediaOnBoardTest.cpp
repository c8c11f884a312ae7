// Media elements of real pages on the board: generated clips play through the application's player
// factory, their pictures show on the video plane through the page at the element's place, their sound
// reaches the audio output, and bad input ends in the element's error or end with the page alive.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BoardHarness.h"
#include "support/HttpServer.h"
#include "support/Wait.h"

namespace board_test {
namespace {

[[maybe_unused]] const bool kPrivateTmp = (EnterPrivateTmp(), true);

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x008000, kWhite = 0xFFFFFF, kBlack = 0x000000;

bool Near(uint32_t pixel, uint32_t expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                     static_cast<int>((expected >> shift) & 0xFF)) > 48) {
            return false;
        }
    }
    return true;
}

// A point of the panel and the colours that may show there.
struct Spot {
    int x;
    int y;
    std::vector<uint32_t> colours;
};

// The 4:3 clip in a box of 1010×180 from (100, 300): 240 wide in its middle, from 485 to 725, black beside it
// and the page around.
const std::vector<Spot> kLetterboxed = {{500, 390, {kRed, kBlue}},
                                        {710, 390, {kRed, kBlue}},
                                        {460, 390, {kBlack}},
                                        {750, 390, {kBlack}},
                                        {50, 390, {kWhite}}};

// Waits until the screenshot holds each colour at its point.
::testing::AssertionResult Shows(const std::vector<Spot>& spots) {
    Picture picture;
    std::string seen;
    bool met = test::WaitFor(
        [&] {
            picture = Screenshot();
            if (picture.width != 1280) {
                return false;
            }
            seen.clear();
            bool all = true;
            for (const auto& [x, y, colours] : spots) {
                const uint32_t pixel = picture.At(x, y);
                bool any = false;
                for (uint32_t colour : colours) {
                    any = any || Near(pixel, colour);
                }
                all = all && any;
                char text[48];
                snprintf(text, sizeof(text), "(%d,%d)=%06x ", x, y, pixel);
                seen += text;
            }
            return all;
        },
        std::chrono::seconds(20));
    return met ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << seen;
}

// Every event of the listed names reaches the test as "name|label|detail".
constexpr char kScript[] = R"(
    function say(name, label, detail) { velto.sendPlatformMessage(name, label + '|' + (detail === undefined ? '' : detail)); }
    function watch(element, label) {
        for (const name of ['playing', 'pause', 'seeked', 'ended'])
            element.addEventListener(name, () => say(name, label, element.currentTime.toFixed(1)));
        element.addEventListener('error', () => say('error', label, element.error.code));
        return element;
    }
    const keys = {};
    document.addEventListener('keydown', (e) => { if (keys[e.keyCode]) keys[e.keyCode](); });
)";

// The client's cookies and caches stay in the test's own /tmp.
const std::vector<std::string> kEnvironment = {"VELTO_HOME=/tmp/media-home"};

std::string Page(const std::string& body) {
    return std::string(
               "<!DOCTYPE html><html><head><meta charset='utf-8'></head>"
               "<body style='margin:0;background:#ffffff'><script>") +
           kScript + "</script>" + body + "</body></html>";
}

class MediaOnBoard : public ::testing::Test {
protected:
    void SetUp() override { server.Mount("/clips", MEDIA_CLIPS); }

    std::unique_ptr<BoardProcess> Start(const std::string& page, const std::vector<std::string>& more = {}) {
        server.Page("/page.html", Page(page));
        std::vector<std::string> environment = kEnvironment;
        environment.insert(environment.end(), more.begin(), more.end());
        auto board = std::make_unique<BoardProcess>(
            std::vector<std::string>{TestProgram("media_board_client"), server.Url("/page.html")},
            environment);
        EXPECT_TRUE(board->WaitForOutput("page.loading.finished|\n")) << board->err();
        return board;
    }
    static bool Saw(BoardProcess& board, const std::string& text, int seconds = 30) {
        return board.WaitForOutput(text, std::chrono::seconds(seconds));
    }
    static void Key(const char* key) { ASSERT_EQ(Verb({"key", key}).status, 0); }
    static void Exit(BoardProcess& board) {
        Key("EXIT");
        EXPECT_EQ(board.Wait(), 0) << board.err();
    }

    test::HttpServer server;
};

// One clip after another in the same page: pictures inside the element's box under the page's own
// label, the page around it, sound where the clip has any.
TEST_F(MediaOnBoard, PlaysEachKindOfClipThroughThePageAtTheElementsPlace) {
    struct Clip {
        const char* name;
        const char* element;
        uint32_t colour;  // of the first second; 0 for sound alone
        bool sound;
    };
    constexpr Clip kClips[] = {
        {"index-first.mp4", "video", kRed, true}, {"clip.mkv", "video", kRed, true},
        {"clip.ts", "video", kRed, true},         {"master.m3u8", "video", kGreen, true},
        {"silent.mp4", "video", kRed, false},     {"tone.mp3", "audio", 0, true},
        {"tone.ogg", "audio", 0, true},
    };
    std::string list;
    for (const Clip& clip : kClips) {
        list += std::string("['") + clip.name + "','" + clip.element + "'],";
    }
    auto board = Start(R"(
        <video id="v" style="position:absolute;left:320px;top:180px;width:640px;height:360px"></video>
        <div style="position:absolute;left:340px;top:200px;width:100px;height:40px;background:#000000"></div>
        <script>
        const clips = [)" +
                       list + R"(];
        const video = document.getElementById('v');
        let current = '';
        function next() {
            const clip = clips.shift();
            if (!clip) return;
            current = clip[0];
            const element = clip[1] === 'video' ? video : new Audio();
            element.onplaying = () => say('playing', clip[0]);
            element.onended = () => say('ended', clip[0]);
            element.onerror = () => say('error', clip[0], element.error.code);
            element.src = '/clips/' + clip[0];
            element.play();
        }
        // The next clip once the test has read the board's counters for this one.
        addEventListener('keydown', next);
        next();
        </script>)");
    for (const Clip& clip : kClips) {
        SCOPED_TRACE(clip.name);
        ASSERT_TRUE(Saw(*board, std::string("playing|") + clip.name + "|")) << board->out();
        const int64_t frames = Stat("video_frames"), samples = Stat("audio_samples");
        if (clip.colour) {
            EXPECT_TRUE(Shows({{640, 360, {clip.colour, kBlue}},
                               {360, 210, {kBlack}},
                               {100, 100, {kWhite}},
                               {1000, 600, {kWhite}}}));
        }
        ASSERT_TRUE(Saw(*board, std::string("ended|") + clip.name + "|")) << board->out();
        EXPECT_EQ(Stat("video_frames") > frames, clip.colour != 0);
        EXPECT_EQ(Stat("audio_samples") > samples, clip.sound);
        Key("a");
    }
    Exit(*board);
}

// A video object's picture lies in the page as an element's does: what the page draws after it stays
// above it, an ancestor that clips its content clips the picture, and a clip of another shape than its
// box keeps its own with black bars, for the object as for the element.
TEST_F(MediaOnBoard, AVideoObjectsPictureIsLayeredClippedAndShapedAsThePagesContent) {
    auto board = Start(R"(
        <div style="position:absolute;left:320px;top:180px;width:320px;height:360px;overflow:hidden">
            <object id="o" type="video/mp4" data="/clips/index-first.mp4"
                    style="position:absolute;left:0;top:0;width:640px;height:360px"></object>
        </div>
        <div style="position:absolute;left:340px;top:200px;width:100px;height:40px;background:#000000"></div>
        <script>
        const o = document.getElementById('o');
        o.onPlayStateChange = (state) => say('state', state);
        o.play(1);
        addEventListener('keydown', () => {
            o.stop();
            o.data = '/clips/index-first.mp4';
            o.style.cssText = 'position:fixed;left:100px;top:300px;width:1010px;height:180px';
            o.play(1);
        });
        </script>)");
    ASSERT_TRUE(Saw(*board, "state|1|")) << board->out();
    EXPECT_TRUE(Shows({{480, 360, {kRed, kBlue}}, {360, 210, {kBlack}}, {800, 360, {kWhite}}}));
    // Out of the clipping parent and into a wide box.
    Key("a");
    EXPECT_TRUE(Shows(kLetterboxed));
    Exit(*board);
}

// Under a clip with rounded corners the hole takes the curve: the picture and its bars inside it, the page
// outside it in the box's corner.
TEST_F(MediaOnBoard, AClipWithRoundedCornersShapesTheHole) {
    auto board = Start(R"(
        <div style="position:absolute;left:320px;top:180px;width:640px;height:360px;overflow:hidden;
                    border-radius:80px">
            <object id="o" type="video/mp4" data="/clips/index-first.mp4"
                    style="position:absolute;left:0;top:0;width:640px;height:360px"></object>
        </div>
        <script>
        const o = document.getElementById('o');
        o.onPlayStateChange = (state) => say('state', state);
        o.play(1);
        </script>)");
    ASSERT_TRUE(Saw(*board, "state|1|")) << board->out();
    EXPECT_TRUE(Shows({{640, 360, {kRed, kBlue}}, {330, 360, {kBlack}}, {325, 185, {kWhite}}}));
    Exit(*board);
}

// The 4:3 clip in a wide element keeps its shape.
TEST_F(MediaOnBoard, AClipOfAnotherShapeThanItsElementKeepsItsOwnWithBlackBars) {
    auto board = Start(R"(
        <video id="v" src="/clips/index-first.mp4" autoplay
               style="position:absolute;left:100px;top:300px;width:1010px;height:180px"></video>
        <script>watch(document.getElementById('v'), 'v');</script>)");
    ASSERT_TRUE(Saw(*board, "playing|v|")) << board->out();
    EXPECT_TRUE(Shows(kLetterboxed));
    Exit(*board);
}

// The picture follows its element wherever the page moves it: by script, by a transition and by a scroll.
TEST_F(MediaOnBoard, ThePictureFollowsItsElementWhereverThePageMovesIt) {
    auto board = Start(R"(
        <div style="height:3000px"></div>
        <video id="v" src="/clips/index-first.mp4" autoplay loop
               style="position:absolute;left:100px;top:100px;width:320px;height:240px"></video>
        <script>
        const v = document.getElementById('v');
        watch(v, 'v');
        let step = 0;
        addEventListener('keydown', () => {
            ++step;
            if (step === 1) v.style.left = '800px';
            if (step === 2) { v.style.transition = 'top 0.3s linear'; v.style.top = '400px'; }
            if (step === 3) scrollBy(0, 300);
        });
        </script>)");
    ASSERT_TRUE(Saw(*board, "playing|v|")) << board->out();
    EXPECT_TRUE(Shows({{260, 220, {kRed, kBlue}}, {960, 220, {kWhite}}}));
    Key("a");
    EXPECT_TRUE(Shows({{960, 220, {kRed, kBlue}}, {260, 220, {kWhite}}})) << "moved by script";
    Key("a");
    EXPECT_TRUE(Shows({{960, 520, {kRed, kBlue}}, {960, 220, {kWhite}}})) << "moved by a transition";
    Key("a");
    EXPECT_TRUE(Shows({{960, 220, {kRed, kBlue}}, {960, 520, {kWhite}}})) << "moved by a scroll";
    Exit(*board);
}

// The other roads a page's clip may take: an index at the end, the download engine's reader, and HEVC
// through FFmpeg's decoder; each shows its red, then its blue, and ends.
TEST_F(MediaOnBoard, PlaysThroughEachReaderAndDecoder) {
    struct Road {
        const char* clip;
        const char* setting;
    };
    constexpr Road kRoads[] = {
        {"index-last.mp4", "VELTO_TEST_ROAD=plain"},
        {"clip.ts", "VELTO_FFMPEG_CURL=1"},
        {"hevc.mp4", "USE_FFMPEG_DECODER=1"},
    };
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.setting);
        auto board = Start(std::string(R"(
            <video id="v" autoplay style="position:absolute;left:0;top:0;width:1280px;height:720px"></video>
            <script>watch(document.getElementById('v'), 'v').src = '/clips/)") +
                               road.clip + "';</script>",
                           {road.setting});
        ASSERT_TRUE(Saw(*board, "playing|v|")) << board->out();
        EXPECT_TRUE(Shows({{640, 360, {kRed, kBlue}}}));
        EXPECT_TRUE(Shows({{640, 360, {kBlue}}})) << "the second second";
        ASSERT_TRUE(Saw(*board, "ended|v|")) << board->out();
        EXPECT_EQ(board->out().find("error|v|"), std::string::npos) << board->out();
        Exit(*board);
    }
}

// The remote's colour keys drive the page: pause, seek while paused, play on, and play again after the end.
TEST_F(MediaOnBoard, PausesSeeksAndPlaysAgainAfterTheEnd) {
    if (test::Emulated()) {
        GTEST_SKIP()
            << "the two-second clip plays in real time to its end before the emulated screenshot of its "
               "first second is taken, so the keys meet another state than the one tested";
    }
    auto board = Start(R"(
        <video id="v" src="/clips/index-first.mp4" autoplay
               style="position:absolute;left:0;top:0;width:1280px;height:720px"></video>
        <script>
        const v = watch(document.getElementById('v'), 'v');
        keys[403] = () => v.pause();
        keys[404] = () => { v.currentTime = 1.5; };
        keys[405] = () => v.play();
        keys[406] = () => say('time', 'v', v.currentTime.toFixed(1) + ',' + v.paused);
        </script>)");
    ASSERT_TRUE(Saw(*board, "playing|v|")) << board->out();
    EXPECT_TRUE(Shows({{640, 360, {kRed}}}));
    Key("RED");
    ASSERT_TRUE(Saw(*board, "pause|v|")) << board->out();
    const std::string paused = board->out().substr(board->out().find("pause|v|") + 8, 3);
    Key("BLUE");
    ASSERT_TRUE(Saw(*board, "time|v|")) << board->out();
    EXPECT_NE(board->out().find("time|v|" + paused), std::string::npos) << board->out();
    EXPECT_NE(board->out().find(",true\n"), std::string::npos) << board->out();
    const int64_t frames = Stat("video_frames");
    Key("GREEN");
    ASSERT_TRUE(Saw(*board, "seeked|v|1.5")) << board->out();
    EXPECT_TRUE(Shows({{640, 360, {kBlue}}})) << "the picture where the paused seek landed";
    Key("YELLOW");
    ASSERT_TRUE(Saw(*board, "playing|v|1.5")) << board->out();
    EXPECT_TRUE(Shows({{640, 360, {kBlue}}}));
    ASSERT_TRUE(Saw(*board, "ended|v|")) << board->out();
    EXPECT_GT(Stat("video_frames"), frames);
    // Played again, the clip starts from its beginning and ends once more.
    Key("YELLOW");
    ASSERT_TRUE(Saw(*board, "seeked|v|0.0")) << board->out();
    EXPECT_TRUE(Shows({{640, 360, {kRed}}}));
    ASSERT_TRUE(test::WaitFor(
        [&] {
            const std::string& out = board->out();
            board->WaitForOutput("\x01", std::chrono::milliseconds(100));
            return out.find("ended|v|") != out.rfind("ended|v|");
        },
        std::chrono::seconds(30)))
        << board->out();
    Exit(*board);
}

// Two elements take the one decoder from each other: each shows at its own place while it plays.
TEST_F(MediaOnBoard, TwoElementsHandTheDecoderBackAndForth) {
    auto board = Start(R"(
        <video id="a" src="/clips/index-first.mp4" autoplay loop
               style="position:absolute;left:0;top:0;width:640px;height:360px"></video>
        <video id="b" src="/clips/master.m3u8" loop
               style="position:absolute;left:640px;top:360px;width:640px;height:360px"></video>
        <script>
        const a = watch(document.getElementById('a'), 'a'), b = watch(document.getElementById('b'), 'b');
        keys[403] = () => b.play();
        keys[404] = () => a.play();
        </script>)");
    ASSERT_TRUE(Saw(*board, "playing|a|")) << board->out();
    EXPECT_TRUE(Shows({{320, 180, {kRed, kBlue}}, {960, 540, {kWhite}}}));
    Key("RED");
    ASSERT_TRUE(Saw(*board, "pause|a|")) << board->out();
    ASSERT_TRUE(Saw(*board, "playing|b|")) << board->out();
    EXPECT_TRUE(Shows({{960, 540, {kGreen}}, {320, 180, {kWhite}}}));
    Key("GREEN");
    ASSERT_TRUE(Saw(*board, "pause|b|")) << board->out();
    EXPECT_TRUE(Shows({{320, 180, {kRed, kBlue}}, {960, 540, {kWhite}}})) << board->out();
    Exit(*board);
}

// Missing, cut short, random and oversized clips end in an error or the end; a stalled server doesn't
// hold the page when its element goes.
TEST_F(MediaOnBoard, BadInputEndsInTheElementsErrorOrEndWithThePageAlive) {
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
    server.Http().Get("/stalled.mp4", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock<std::mutex> lock(mutex);
        released.wait_for(lock, std::chrono::seconds(60), [&] { return done; });
        response.status = 404;
    });
    auto board = Start(R"(
        <video id="v" style="position:absolute;left:0;top:0;width:640px;height:360px"></video>
        <script>
        const v = document.getElementById('v');
        const clips = ['missing.mp4', 'truncated.ts', 'random.mp4', 'oversized.mp4'];
        function next() {
            const clip = clips.shift();
            if (!clip) {
                const stalled = document.createElement('video');
                stalled.src = '/stalled.mp4';
                stalled.play();
                document.body.appendChild(stalled);
                setTimeout(() => { stalled.remove(); setTimeout(() => say('alive', 'page')); }, 500);
                return;
            }
            v.onended = () => { say('ended', clip); setTimeout(next); };
            v.onerror = () => { say('error', clip, v.error.code); setTimeout(next); };
            v.src = '/clips/' + clip;
            v.play().catch(() => {});
        }
        // The next clip once the test has read the board's counters for this one.
        addEventListener('keydown', next);
        next();
        </script>)");
    for (const char* clip : {"missing.mp4", "truncated.ts", "random.mp4", "oversized.mp4"}) {
        EXPECT_TRUE(test::WaitFor(
            [&] {
                board->WaitForOutput(std::string("|") + clip + "|", std::chrono::milliseconds(200));
                return board->out().find(std::string("error|") + clip + "|") != std::string::npos ||
                       board->out().find(std::string("ended|") + clip + "|") != std::string::npos;
            },
            std::chrono::seconds(40)))
            << clip << "\n"
            << board->out();
    }
    EXPECT_NE(board->out().find("error|missing.mp4|4"), std::string::npos) << board->out();
    EXPECT_NE(board->out().find("error|random.mp4|4"), std::string::npos) << board->out();
    EXPECT_NE(board->out().find("error|oversized.mp4|4"), std::string::npos) << board->out();
    // The stalled load still waits for its answer: the player gave up on it at once.
    EXPECT_TRUE(Saw(*board, "alive|page|", 5)) << board->out();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    released.notify_all();
    Exit(*board);
}

// A server lost while its clip plays: the element ends in its network error, and the page goes on.
TEST_F(MediaOnBoard, ALostServerEndsInTheElementsNetworkErrorWithThePageAlive) {
    std::ifstream in(std::string(VELTO_RESOURCES) + "/apps/clips/demo.mp4", std::ios::binary);
    const std::string clip{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(clip.size(), 0u);
    const size_t sent = clip.size() * 6 / 10;  // enough for the element to play
    std::mutex mutex;
    std::condition_variable changed;
    bool lost = false;
    server.Http().Get("/lost.mp4", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock<std::mutex> lock(mutex);
        if (lost) {
            response.status = 503;
            return;
        }
        response.set_content_provider(
            clip.size(), "video/mp4", [&](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset < sent) {
                    return sink.write(clip.data() + offset, std::min<size_t>(sent - offset, 65536));
                }
                std::unique_lock<std::mutex> hold(mutex);
                changed.wait_for(hold, std::chrono::seconds(60), [&] { return lost; });
                return false;  // the connection drops short of the length it announced
            });
    });
    auto board = Start(R"(
        <video id="v" src="/lost.mp4" autoplay style="position:absolute;left:0;top:0;width:640px;height:360px">
        </video>
        <script>
        const v = watch(document.getElementById('v'), 'v');
        v.addEventListener('error', () => setTimeout(() => say('alive', 'page', v.networkState)));
        keys[403] = () => say('key', 'page');
        </script>)");
    ASSERT_TRUE(Saw(*board, "playing|v|")) << board->out();
    const auto dropped = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex);
        lost = true;
    }
    changed.notify_all();
    ASSERT_TRUE(Saw(*board, "error|v|2")) << board->out();
    EXPECT_LT(std::chrono::steady_clock::now() - dropped, std::chrono::seconds(15));
    EXPECT_TRUE(Saw(*board, "alive|page|1")) << board->out();
    EXPECT_EQ(board->out().find("ended|v|"), std::string::npos) << board->out();
    Key("RED");
    EXPECT_TRUE(Saw(*board, "key|page|")) << board->out();
    Exit(*board);
}

// An element that plays is kept though nothing refers to it, as `new Audio(url).play()` expects: the garbage
// the page makes while it plays doesn't end it.
TEST_F(MediaOnBoard, AnUnreferencedElementPlaysToItsEnd) {
    auto board = Start(R"(
        <script>
        (function () {
            const audio = new Audio('/clips/tone.ogg');
            audio.onplaying = () => say('playing', 'tone');
            audio.onended = () => say('ended', 'tone');
            audio.play();
        })();
        // Garbage enough for the collector to run while the tone plays.
        let rounds = 0;
        (function churn() {
            for (let i = 0; i < 20; ++i)
                new ArrayBuffer(4 << 20);
            if (++rounds < 40)
                setTimeout(churn, 25);
        })();
        </script>)");
    ASSERT_TRUE(Saw(*board, "playing|tone|")) << board->out();
    EXPECT_TRUE(Saw(*board, "ended|tone|")) << board->out();
    Exit(*board);
}

// preload="none" opens nothing until the page plays the element; "metadata" opens the clip at once.
TEST_F(MediaOnBoard, PreloadNoneFetchesNothingUntilTheElementPlays) {
    std::mutex mutex;
    std::vector<std::string> asked;
    server.Http().set_pre_routing_handler([&](const httplib::Request& request, httplib::Response&) {
        std::lock_guard<std::mutex> lock(mutex);
        asked.push_back(request.path);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto asks = [&](const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        return std::count(asked.begin(), asked.end(), path);
    };
    auto board = Start(R"(
        <video id="n" preload="none" src="/clips/index-first.mp4"
               style="position:absolute;left:0;top:0;width:1280px;height:720px"></video>
        <video id="m" preload="metadata" src="/clips/clip.ts" style="width:64px;height:36px"></video>
        <script>
        const n = watch(document.getElementById('n'), 'n'), m = document.getElementById('m');
        n.addEventListener('suspend', () => say('suspend', 'n', n.networkState + ',' + n.readyState));
        n.addEventListener('loadedmetadata', () => say('loadedmetadata', 'n'));
        m.addEventListener('loadedmetadata', () => say('loadedmetadata', 'm', n.networkState));
        keys[403] = () => n.load();
        keys[404] = () => n.play();
        const probe = document.createElement('video');
        say('reflected', 'page', ['NONE', 'metadata', 'bogus', '', null].map((value) => {
            if (value === null) probe.removeAttribute('preload'); else probe.preload = value;
            return probe.preload;
        }).join(','));
        </script>)");
    ASSERT_TRUE(Saw(*board, "suspend|n|1,0")) << board->out();
    EXPECT_TRUE(Saw(*board, "reflected|page|none,metadata,auto,auto,auto")) << board->out();
    ASSERT_TRUE(Saw(*board, "loadedmetadata|m|1")) << board->out();
    EXPECT_EQ(asks("/clips/index-first.mp4"), 0);
    // Loaded anew, it waits again.
    Key("RED");
    ASSERT_TRUE(test::WaitFor([&] {
        const std::string& out = board->out();
        board->WaitForOutput("\x01", std::chrono::milliseconds(100));
        return out.find("suspend|n|") != out.rfind("suspend|n|");
    })) << board->out();
    EXPECT_EQ(asks("/clips/index-first.mp4"), 0);
    Key("GREEN");
    ASSERT_TRUE(Saw(*board, "playing|n|")) << board->out();
    EXPECT_GT(asks("/clips/index-first.mp4"), 0);
    EXPECT_NE(board->out().find("loadedmetadata|n|"), std::string::npos) << board->out();
    EXPECT_TRUE(Shows({{640, 360, {kRed, kBlue}}}));
    Exit(*board);
}

// The home screen offers the video tile when its clip is there, and the tile's page plays it under its hint.
TEST_F(MediaOnBoard, TheHomeScreenOffersTheVideoTileOnlyWithItsClip) {
    constexpr uint32_t kTile = 0x1b2230, kBackground = 0x0d1117;
    constexpr int kThirdTileX = 810, kTileY = 225;  // inside the third tile, clear of its text
    const std::string resources = VELTO_RESOURCES;
    // A copy without the clip.
    char bare[] = "/tmp/velto-home-XXXXXX";
    ASSERT_NE(mkdtemp(bare), nullptr);
    ASSERT_EQ(RunProgram({"/bin/cp", "-r", resources + "/lan", resources + "/theme.css", bare}).status, 0);
    struct Case {
        std::string home;
        uint32_t colour;
    };
    for (const Case& c : {Case{resources + "/lan/home.html", kTile},
                          Case{std::string(bare) + "/lan/home.html", kBackground}}) {
        SCOPED_TRACE(c.home);
        BoardProcess board({TestProgram("media_board_client"), "file://" + c.home}, kEnvironment);
        ASSERT_TRUE(board.WaitForOutput("page.loading.finished|\n")) << board.err();
        EXPECT_TRUE(Shows({{kThirdTileX, kTileY, {c.colour}}, {400, 225, {kTile}}}));
        Exit(board);
    }
    RunProgram({"/bin/rm", "-rf", bare});

    BoardProcess board({TestProgram("media_board_client"), "file://" + resources + "/apps/video.html"},
                       kEnvironment);
    ASSERT_TRUE(board.WaitForOutput("page.loading.finished|\n")) << board.err();
    const int64_t frames = Stat("video_frames");
    ASSERT_TRUE(test::WaitFor([&] { return Stat("video_frames") > frames + 10; }, std::chrono::seconds(20)));
    // The plane's pictures may come before the page has drawn its hint over them.
    uint32_t seen = kBackground;
    EXPECT_TRUE(test::WaitFor(
        [&] {
            const Picture picture = Screenshot();
            seen = picture.width == 1280 ? picture.At(640, 300) : kBackground;
            return !Near(seen, kBackground);
        },
        std::chrono::seconds(20)))
        << std::hex << seen;
    Exit(board);
}

}  // namespace
}  // namespace board_test
