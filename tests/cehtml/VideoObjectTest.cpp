// The OIPF video object on the board: a page's object plays a clip onto the video plane and reports its
// play states.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../downloader/LoopbackServer.h"
#include "../platform/board/BoardHarness.h"
#include "EngineTest.h"
#include "cehtml/ObjectHandler.h"
#include "device/VeltoNetworkMonitor.h"
#include "display/VTScreen.h"
#include "media/DemuxerRegistry.h"
#include "media/VeltoPlayerFactoryImpl.h"
#include "mi_sys.h"
#include "support/HttpServer.h"
#include "support/RefusedPort.h"
#include "support/display/MemorySurface.h"
#include "web/VTWebView.h"

namespace {

// Its deadlines grow by the tests' time scale: a slow machine paints the page's frames and takes its
// screenshots as much slower.
using enginetest::RunUntil;

[[maybe_unused]] const bool kPrivateTmp = (board_test::EnterPrivateTmp(), true);

class RecordingView : public VTWebView {
public:
    explicit RecordingView(VTScreen* screen)
        : VTWebView("video", screen, VTRect(0, 0, 1280, 720), nullptr, 0xFFFFFFFF, 1) {}
    void OnPlatformMessage(const char* name, const char* value) override {
        messages.push_back(std::string(name) + "=" + value);
    }
    bool Saw(const std::string& message) const {
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    std::vector<std::string> messages;
};

bool Near(uint32_t pixel, uint32_t expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                     static_cast<int>((expected >> shift) & 0xFF)) > 40) {
            return false;
        }
    }
    return true;
}

// A board with the system's media and script objects brought up as the application process does.
class VideoObjectOnBoard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(board_test::WaitForBoard());
        ASSERT_EQ(MI_SYS_Init(), MI_SUCCESS);
        InitDemuxerRegistry();
        InitVideoPlayback();
        webview_install_plugin_factory(nullptr, GetObjectHandler());
        view = std::make_unique<RecordingView>(&screen);
    }
    void TearDown() override {
        view.reset();
        webview_install_plugin_factory(nullptr, nullptr);
        TermVideoPlayback();
        TermDemuxerRegistry();
        MI_SYS_Exit();
    }
    void Open(const std::string& html) {
        const std::string page = std::string(getenv("VELTO_HOME")) + "/video.html";
        std::ofstream(page) << html;
        view->LoadURL("file://" + page);
    }
    // The play states that `name` reported, in order.
    std::vector<std::string> States(const std::string& name = "state") const {
        std::vector<std::string> seen;
        for (const std::string& message : view->messages) {
            if (message.rfind(name + "=", 0) == 0) {
                seen.push_back(message.substr(name.size() + 1));
            }
        }
        return seen;
    }
    std::string Messages() const { return ::testing::PrintToString(view->messages); }

    board_test::BoardProcess board{board_test::Idle()};
    test::MemorySurface surface{1280, 720};
    VTScreen screen{&surface};
    std::unique_ptr<RecordingView> view;
};

TEST_F(VideoObjectOnBoard, PlaysItsClipOnTheVideoPlaneAndReportsItsStates) {
    {
        RecordingView& view = *this->view;
        Open(R"(<html><body style="margin:0">
            <object id="v" type="video/mp4" style="width:1280px;height:720px"
                    data="file://)" MEDIA_CLIPS R"(/index-last.mp4"></object><script>
            const v = document.getElementById("v");
            v.onPlayStateChange = (state) => velto.sendPlatformMessage("state", String(state));
            v.addEventListener("PlaySpeedChanged", (e) => velto.sendPlatformMessage("speed", String(e.detail[0])));
            velto.sendPlatformMessage("before", v.playState + "|" + v.error + "|" + v.nrTracks + "|" + v.play(2));
            velto.sendPlatformMessage("play", String(v.play(1)));
            </script></body></html>)");
        ASSERT_TRUE(RunUntil([&] { return view.Saw("state=1"); })) << ::testing::PrintToString(view.messages);
        EXPECT_TRUE(view.Saw("before=0|2|1|false"));
        EXPECT_TRUE(view.Saw("play=true"));
        EXPECT_TRUE(view.Saw("state=3"));
        EXPECT_TRUE(view.Saw("speed=1"));
        board_test::Picture picture;
        EXPECT_TRUE(RunUntil([&] {
            picture = board_test::Screenshot();
            return picture.width > 0 && Near(picture.At(640, 360), 0xFF0000);
        })) << std::hex
            << (picture.width > 0 ? picture.At(640, 360) : 0);
        // Pause, seek while paused, resume: the object stays paused through the seek, which ends once the
        // position is the target's. Each change of state is reported once, the start and the end too.
        view.ExecuteScript("velto.sendPlatformMessage('pause', String(v.play(0)))");
        ASSERT_TRUE(RunUntil([&] { return view.Saw("state=2"); })) << Messages();
        view.ExecuteScript(R"(velto.sendPlatformMessage('seek', String(v.seek(1500)));
            (function seeked() {
                if (v.playPosition == 1500) {
                    velto.sendPlatformMessage("resume", String(v.play(1)));
                } else {
                    requestAnimationFrame(seeked);
                }
            })())");
        ASSERT_TRUE(RunUntil([&] { return view.Saw("resume=true"); })) << Messages();
        ASSERT_TRUE(RunUntil([&] { return view.Saw("state=5"); }, 60)) << Messages();
        // A second report of the end would come at once.
        RunUntil([&] { return false; }, 1);
        EXPECT_EQ(States(), (std::vector<std::string>{"3", "1", "2", "1", "5"})) << Messages();
        EXPECT_TRUE(view.Saw("pause=true") && view.Saw("seek=true")) << Messages();
    }
}

// The picture is in the object's box from the first frame, and a page that leaves a full screen it never
// entered keeps its box; one that enters and leaves it comes back to it. The clip loops, so that pictures
// still come into the box however long the page takes over its steps.
TEST_F(VideoObjectOnBoard, ShowsThePictureInItsBoxFromTheFirstFrameAndKeepsItThere) {
    RecordingView& view = *this->view;
    Open(R"(<html><body style="margin:0">
        <object id="v" type="video/mp4" style="position:absolute;left:700px;top:220px;width:320px;height:180px"
                loop="true" data="file://)" MEDIA_CLIPS R"(/index-last.mp4"></object><script>
        const v = document.getElementById("v");
        v.onPlayStateChange = (state) => velto.sendPlatformMessage("state", String(state));
        function box(name) {
            requestAnimationFrame(() => requestAnimationFrame(() => {
                const r = v.getBoundingClientRect();
                velto.sendPlatformMessage(name, [r.left, r.top, r.width, r.height].join(","));
            }));
        }
        v.play(1);
        </script></body></html>)");
    ASSERT_TRUE(RunUntil([&] { return view.Saw("state=1"); })) << Messages();
    // Red in the clip's first second, blue in its second; black around it.
    const auto inTheBoxOnly = [](const board_test::Picture& picture) {
        const uint32_t inside = picture.width > 0 ? picture.At(860, 310) : 0;
        return picture.width > 0 && (Near(inside, 0xFF0000) || Near(inside, 0x0000FF)) &&
               Near(picture.At(100, 100), 0) && Near(picture.At(1200, 650), 0);
    };
    board_test::Picture picture;
    EXPECT_TRUE(RunUntil([&] {
        picture = board_test::Screenshot();
        return inTheBoxOnly(picture);
    })) << std::hex
        << (picture.width > 0 ? picture.At(860, 310) : 0) << " "
        << (picture.width > 0 ? picture.At(100, 100) : 0);

    view.ExecuteScript("v.setFullScreen(false); box('left')");
    ASSERT_TRUE(RunUntil([&] { return view.Saw("left=700,220,320,180"); })) << Messages();
    view.ExecuteScript("v.setFullScreen(true); v.setFullScreen(true); box('full')");
    ASSERT_TRUE(RunUntil([&] { return view.Saw("full=0,0,1280,720"); })) << Messages();
    view.ExecuteScript("v.setFullScreen(false); box('back')");
    ASSERT_TRUE(RunUntil([&] { return view.Saw("back=700,220,320,180"); })) << Messages();
    EXPECT_TRUE(RunUntil([&] {
        picture = board_test::Screenshot();
        return inTheBoxOnly(picture);
    })) << std::hex
        << (picture.width > 0 ? picture.At(100, 100) : 0);
}

// A clip of another shape than its box keeps its own, centred, with black bars beside it.
TEST_F(VideoObjectOnBoard, KeepsTheClipsShapeInABoxOfAnotherShape) {
    RecordingView& view = *this->view;
    Open(R"(<html><body style="margin:0">
        <object id="v" type="video/mp4" style="position:absolute;left:100px;top:300px;width:1010px;height:180px"
                data="file://)" MEDIA_CLIPS R"(/index-last.mp4"></object><script>
        const v = document.getElementById("v");
        v.onPlayStateChange = (state) => velto.sendPlatformMessage("state", String(state));
        v.play(1);
        </script></body></html>)");
    ASSERT_TRUE(RunUntil([&] { return view.Saw("state=1"); })) << Messages();
    // The 4:3 picture is 240 wide, from 485 to 725; red in its first second, blue in its second.
    const auto clip = [](uint32_t pixel) { return Near(pixel, 0xFF0000) || Near(pixel, 0x0000FF); };
    std::string seen;
    EXPECT_TRUE(RunUntil([&] {
        const board_test::Picture shot = board_test::Screenshot();
        if (shot.width == 0) {
            return false;
        }
        std::ostringstream text;
        text << std::hex << shot.At(500, 390) << " " << shot.At(710, 390) << " " << shot.At(460, 390) << " "
             << shot.At(750, 390);
        seen = text.str();
        return clip(shot.At(500, 390)) && clip(shot.At(710, 390)) && Near(shot.At(460, 390), 0) &&
               Near(shot.At(750, 390), 0);
    })) << seen;
}

TEST_F(VideoObjectOnBoard, HandsTheDecoderOverStopsAndReportsABadClip) {
    Open(R"(<html><body style="margin:0">
        <object id="a" type="video/mp4" style="width:640px;height:360px"
                data="file://)" MEDIA_CLIPS R"(/index-first.mp4"></object>
        <object id="b" type="video/mp4" style="width:640px;height:360px"
                data="file://)" MEDIA_CLIPS R"(/clip.mkv"></object>
        <object id="c" type="video/mp4" style="width:64px;height:36px"
                data="file://)" MEDIA_CLIPS R"(/random.mp4"></object><script>
        for (const id of ["a", "b", "c"]) {
            const o = document.getElementById(id);
            o.onPlayStateChange = (state) => velto.sendPlatformMessage(id, state + ":" + o.error);
        }
        document.getElementById("a").play(1);
        </script></body></html>)");
    ASSERT_TRUE(RunUntil([&] { return States("a").size() >= 2; })) << Messages();
    EXPECT_EQ(States("a")[1], "1:2") << "connecting, then playing";
    view->ExecuteScript("document.getElementById('b').play(1)");
    ASSERT_TRUE(RunUntil([&] { return States("b").size() >= 2 && States("a").size() >= 3; })) << Messages();
    EXPECT_EQ(States("a").back(), "6:3") << "the decoder was taken away: " << Messages();
    EXPECT_EQ(States("b")[1], "1:2") << Messages();

    view->ExecuteScript("velto.sendPlatformMessage('stop', String(document.getElementById('b').stop()))");
    ASSERT_TRUE(RunUntil([&] { return States("b").back() == "0:2"; })) << Messages();
    view->ExecuteScript("document.getElementById('c').play(1)");
    ASSERT_TRUE(RunUntil([&] { return !States("c").empty() && States("c").back()[0] == '6'; })) << Messages();
    EXPECT_EQ(States("c").back(), "6:4") << "a file that is no clip is corrupt content";
}

// A stop or a pause that comes before the clip's metadata has the last word: the object doesn't start
// playing on the metadata afterwards.
TEST_F(VideoObjectOnBoard, AStopOrAPauseBeforeTheMetadataIsNotUndoneByIt) {
    Open(R"(<html><body style="margin:0">
        <object id="s" type="video/mp4" style="width:320px;height:180px"
                data="file://)" MEDIA_CLIPS R"(/index-first.mp4"></object>
        <object id="p" type="video/mp4" style="width:320px;height:180px"
                data="file://)" MEDIA_CLIPS R"(/clip.mkv"></object><script>
        for (const id of ["s", "p"]) {
            const o = document.getElementById(id);
            o.onPlayStateChange = (state) => velto.sendPlatformMessage(id, String(state));
        }
        const s = document.getElementById("s"), p = document.getElementById("p");
        s.play(1);
        s.stop();
        p.play(1);
        p.play(0);
        // The paused player reads its clip's metadata all the same; the stopped one may have stopped first.
        (function wait() {
            if (p.playTime > 0) {
                setTimeout(() => velto.sendPlatformMessage("meta", "read"), 100);
            } else {
                requestAnimationFrame(wait);
            }
        })();
        </script></body></html>)");
    ASSERT_TRUE(RunUntil([&] { return view->Saw("meta=read"); })) << Messages();
    // Anything posted on the metadata has run by now: a play would be on its way.
    RunUntil([&] { return false; }, 1);
    EXPECT_EQ(States("s"), (std::vector<std::string>{"3", "0"})) << Messages();
    EXPECT_EQ(States("p"), (std::vector<std::string>{"3", "2"})) << Messages();
}

// What a page may throw at the object: calls with missing, extra or wrong arguments, NaN, a huge string.
TEST_F(VideoObjectOnBoard, AnswersBadCallsAndSurvivesObjectsMadeAndDroppedMidPlayback) {
    auto threads = [] {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
            count += entry.is_directory() ? 1 : 0;
        }
        return count;
    };
    Open(R"(<html><body style="margin:0"><div id="box"></div><script>
        const v = document.createElement("object");
        v.type = "video/mp4";
        document.body.appendChild(v);
        velto.sendPlatformMessage("bad", [v.play(7), v.play("x"), v.seek(), v.seek(NaN), v.seek("soon"),
            v.setVolume(), v.play(1, 2, 3), typeof v.nothing].join("|"));
        v.data = "file://" + "x".repeat(1 << 20);
        velto.sendPlatformMessage("huge", String(v.data.length));
        </script></body></html>)");
    ASSERT_TRUE(RunUntil([&] { return !States("huge").empty(); })) << Messages();
    EXPECT_EQ(States("bad")[0], "false|false|false|false|false|false|true|undefined");
    EXPECT_EQ(States("huge")[0], std::to_string((1 << 20) + 7));
    RecordingView& page = *view;
    page.messages.clear();
    const size_t before = threads();
    page.ExecuteScript(R"(
        let round = 0;
        const again = () => {
            const box = document.getElementById("box");
            box.innerHTML = '<object type="video/mp4" data="file://)" MEDIA_CLIPS
                       R"(/index-first.mp4"></object>';
            const o = box.firstChild;
            o.onPlayStateChange = () => {};
            o.play(1);
            if (++round < 20) {
                setTimeout(again, 50);
            } else {
                velto.sendPlatformMessage("rounds", String(round));
            }
        };
        again();)");
    ASSERT_TRUE(RunUntil([&] { return !States("rounds").empty(); }, 60)) << Messages();
    page.ExecuteScript("document.getElementById('box').firstChild.play(1); location.href = 'about:blank'");
    // The players and their threads go with the objects.
    EXPECT_TRUE(RunUntil([&] { return threads() <= before; }, 20))
        << threads() << " threads, " << before << " before";
}

// The index is an int32 of the object: numbers beyond it are clamped, not converted into undefined values.
TEST_F(VideoObjectOnBoard, KeepsATrackIndexInRangeWhateverNumberThePageGives) {
    Open(R"(<html><body><script>
        const v = document.createElement("object");
        v.type = "video/mp4";
        document.body.appendChild(v);
        const read = [1e20, -1e20, NaN, 2.7, -2.7, Infinity, -Infinity, "x", 7].map(n => {
            v.currentTrackIndex = n;
            return v.currentTrackIndex;
        });
        velto.sendPlatformMessage("index", read.join("|"));
        </script></body></html>)");
    ASSERT_TRUE(RunUntil([&] { return !States("index").empty(); })) << Messages();
    EXPECT_EQ(States("index")[0], "2147483647|-2147483648|0|2|-2|2147483647|-2147483648|0|7");
}

std::string Descriptors() {
    std::map<std::string, int> kinds;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        ++kinds[target.substr(0, target.find_first_of("[0123456789"))];
    }
    std::string out;
    for (const auto& [kind, n] : kinds) {
        out += kind + "x" + std::to_string(n) + " ";
    }
    return out;
}

std::string ThreadNames() {
    std::map<std::string, int> names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        ++names[name];
    }
    std::string out;
    for (const auto& [name, n] : names) {
        out += name + "x" + std::to_string(n) + " ";
    }
    return out;
}

// Load, play, seek and stop over http, again and again, as a long-running page does.
TEST_F(VideoObjectOnBoard, CyclesOverHttpLeaveNoThreadAndNoDescriptor) {
    auto count = [](const char* folder) {
        size_t entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            entries += entry.path().filename().string()[0] != '.' ? 1 : 0;
        }
        return entries;
    };
    test::HttpServer server;
    server.Mount("/clips", MEDIA_CLIPS);
    const std::string clip = server.Url("/clips/index-first.mp4");
    auto cycles =
        [&](int rounds) {
            view->messages.clear();
            view->ExecuteScript(std::string(R"(
            (() => {
                let cycles = 0, errors = 0;
                const cycle = () => {
                    const box = document.getElementById("box");
                    box.innerHTML = '<object type="video/mp4" style="width:320px;height:180px"></object>';
                    const v = box.firstChild;
                    let seeked = false;
                    const next = () => ++cycles < )" +
                                            std::to_string(rounds) + R"( ? setTimeout(cycle, 20)
                        : velto.sendPlatformMessage("cycles", cycles + "|" + errors);
                    v.onPlayStateChange = (state) => {
                        if (state == 1 && !seeked) {
                            seeked = true;
                            v.seek(1000);
                            setTimeout(() => { v.stop(); next(); }, 200);
                        } else if (state == 6) {
                            ++errors;
                            next();
                        }
                    };
                    v.data = ")" + clip + R"(";
                    v.play(1);
                };
                cycle();
            })())")
                                    .c_str());
            return RunUntil([&] { return !States("cycles").empty(); }, 120);
        };
    Open(R"(<html><body style="margin:0"><div id="box"></div>
        <script>velto.sendPlatformMessage("ready", "1")</script></body></html>)");
    ASSERT_TRUE(RunUntil([&] { return !States("ready").empty(); })) << Messages();
    // The first rounds fill what is pooled (connections to the server): what holds after them must not
    // grow with more rounds.
    ASSERT_TRUE(cycles(15)) << Messages();
    // WebKit's memory monitor opens its /proc and /sys files at a time of its own: they don't count.
    auto descriptorsOfOurs = [] {
        size_t ours = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
            ours += target.rfind("/proc/", 0) != 0 && target.rfind("/sys/", 0) != 0 ? 1 : 0;
        }
        return ours;
    };
    const size_t threads = count("/proc/self/task"), descriptors = descriptorsOfOurs();
    const std::string before = Descriptors();
    ASSERT_TRUE(cycles(20)) << Messages();
    EXPECT_EQ(States("cycles")[0], "20|0") << "every cycle played";
    EXPECT_TRUE(RunUntil(
        [&] { return count("/proc/self/task") <= threads && descriptorsOfOurs() <= descriptors; }, 20))
        << ThreadNames() << Descriptors() << count("/proc/self/task") << " threads against " << threads
        << ", " << count("/proc/self/fd") << " descriptors against " << descriptors << " " << before;
}

// Each cause of a source that can't be played has its own error code.
TEST_F(VideoObjectOnBoard, TellsWhyItsSourceCannotBePlayed) {
    test::HttpServer server;
    server.Page("/text.mp4", std::string(4096, 't'), "video/mp4");
    server.Page("/text.foobar", std::string(4096, 't'), "video/foobar");
    server.Mount("/clips", MEDIA_CLIPS);
    const test::RefusedPort refused;
    const struct {
        std::string url;
        const char* expected;
    } cases[] = {
        {refused.Url("/clip.mp4"), "6:1"},      {server.Url("/missing.mp4"), "6:1"},
        {server.Url("/text.mp4"), "6:4"},       {server.Url("/text.foobar"), "6:0"},
        {server.Url("/clips/hevc.mp4"), "6:0"},
    };
    std::string page = R"(<html><body style="margin:0">)";
    for (size_t i = 0; i < std::size(cases); ++i) {
        page +=
            "<object id='o" + std::to_string(i) + "' type='video/mp4' data='" + cases[i].url + "'></object>";
    }
    page += R"(<script>
        for (const o of document.querySelectorAll("object")) {
            o.onPlayStateChange = (state) => velto.sendPlatformMessage(o.id, state + ":" + o.error);
            o.play(1);
        }
        </script></body></html>)";
    Open(page);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string id = "o" + std::to_string(i);
        EXPECT_TRUE(RunUntil([&] { return !States(id).empty() && States(id).back()[0] == '6'; }))
            << cases[i].url << " " << Messages();
        EXPECT_EQ(States(id).empty() ? "" : States(id).back(), cases[i].expected) << cases[i].url;
    }
}

// An audio object that loops, by its parameter or its attribute, plays again from the start at its end.
TEST_F(VideoObjectOnBoard, AnObjectThatLoopsPlaysAgainFromTheStart) {
    const std::string clip = "file://" MEDIA_CLIPS "/tone.mp3";
    Open(R"(<html><body>
        <object id="param" type="audio/mpeg" data=")" +
         clip + R"("><param name="loop" value="true"></object>
        <object id="attribute" type="audio/mpeg" loop="true" data=")" +
         clip + R"("></object>
        <object id="once" type="audio/mpeg" data=")" +
         clip + R"("></object><script>
        for (const o of document.querySelectorAll("object")) {
            let furthest = 0;
            o.onPlayStateChange = (state) => velto.sendPlatformMessage(o.id, String(state));
            (function watch() {
                furthest = Math.max(furthest, o.playPosition);
                if (furthest >= 1500 && o.playPosition < 500) {
                    velto.sendPlatformMessage(o.id + "-again", String(o.loop));
                } else {
                    setTimeout(watch, 20);
                }
            })();
        }
        document.getElementById("param").play(1);
        </script></body></html>)");
    for (const char* id : {"param", "attribute"}) {
        ASSERT_TRUE(RunUntil([&] { return !States(std::string(id) + "-again").empty(); }, 20))
            << id << " " << Messages();
        EXPECT_EQ(States(std::string(id) + "-again")[0], "true");
        EXPECT_EQ(States(id), (std::vector<std::string>{"3", "1"})) << id << " " << Messages();
        const std::string next = id == std::string("param") ? "attribute" : "once";
        const std::string script = "document.getElementById('" + std::string(id) +
                                   "').stop(); document.getElementById('" + next + "').play(1)";
        view->ExecuteScript(script.c_str());
    }
    ASSERT_TRUE(RunUntil([&] { return !States("once").empty() && States("once").back() == "5"; }, 20))
        << Messages();
    EXPECT_TRUE(States("once-again").empty());
}

// The media's requests carry the page's user agent, through FFmpeg's own HTTP and through the download
// engine alike: a server that checks it serves the clip. The demuxer is chosen once a process, as ctest runs
// each case.
class VideoObjectAgent : public VideoObjectOnBoard, public ::testing::WithParamInterface<bool> {};

TEST_P(VideoObjectAgent, MediaRequestsCarryThePagesUserAgent) {
    if (GetParam()) {
        setenv("VELTO_FFMPEG_CURL", "1", 1);
    }
    std::mutex lock;
    std::string expected;
    std::vector<std::string> agents;
    test::HttpServer server;
    std::ifstream in(MEDIA_CLIPS "/index-first.mp4", std::ios::binary);
    const std::string clip{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    server.Http().Get("/clip.mp4", [&](const httplib::Request& request, httplib::Response& response) {
        const std::string agent = request.get_header_value("User-Agent");
        std::lock_guard<std::mutex> guard(lock);
        agents.push_back(agent);
        if (agent == expected) {
            response.set_content(clip, "video/mp4");
        } else {
            response.status = 403;
        }
    });
    Open(R"(<html><body><object id="v" type="video/mp4" data=")" + server.Url("/clip.mp4") + R"("></object>
        <script>
        const v = document.getElementById("v");
        v.onPlayStateChange = (state) => velto.sendPlatformMessage("state", state + ":" + v.error);
        velto.sendPlatformMessage("agent", navigator.userAgent);
        </script></body></html>)");
    ASSERT_TRUE(RunUntil([&] { return !States("agent").empty(); })) << Messages();
    {
        std::lock_guard<std::mutex> guard(lock);
        expected = States("agent")[0];
    }
    view->ExecuteScript("v.play(1)");
    EXPECT_TRUE(RunUntil([&] { return view->Saw("state=1:2") || view->Saw("state=6:1"); })) << Messages();
    EXPECT_TRUE(view->Saw("state=1:2")) << Messages();
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_FALSE(agents.empty());
    for (const std::string& agent : agents) {
        EXPECT_EQ(agent, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Demuxers, VideoObjectAgent, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "OverTheDownloadEngine" : "OverFFmpegsHttp";
                         });

// Serves `file` at `speed` times the rate at which its `seconds` of content play, in a block every 50 ms,
// as a server that streams at a steady rate does.
void ServePaced(test::HttpServer& server, const std::string& path, const std::string& file, double seconds,
                double speed) {
    std::ifstream in(file, std::ios::binary);
    auto body =
        std::make_shared<std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const auto block = static_cast<size_t>(body->size() / seconds * speed / 20) + 1;
    server.Http().Get(path, [body, block](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(body->size(), "video/mp4",
                                      [body, block](size_t offset, size_t length, httplib::DataSink& sink) {
                                          std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                          return sink.write(body->data() + offset, std::min(length, block));
                                      });
    });
}

// The monitor watches an interface that has no link, as on a TV whose stream comes over another one: the
// bytes that arrive prove the network all the same.
class VideoObjectBesideTheMonitor : public VideoObjectOnBoard {
protected:
    void SetUp() override {
        setenv("VELTO_ETH_DEVICE", "velto-nolink0", 1);
        VeltoNetworkMonitor::Instance().StartMonitor();
        ASSERT_TRUE(RunUntil([] { return !VeltoNetworkMonitor::Instance().IsConnected(); }));
        VideoObjectOnBoard::SetUp();
    }
    void TearDown() override {
        VideoObjectOnBoard::TearDown();
        VeltoNetworkMonitor::Instance().StopMonitor();
    }
    // The states and errors of an object that plays the ten-second clip served at `speed`.
    std::vector<std::string> PlayPaced(double speed) {
        test::HttpServer server;
        ServePaced(server, "/long.mp4", MEDIA_CLIPS "/long.mp4", 10, speed);
        Open(R"(<html><body style="margin:0">
            <object id="v" type="video/mp4" style="width:320px;height:240px"
                    data=")" +
             server.Url("/long.mp4") + R"("></object><script>
            const v = document.getElementById("v");
            v.onPlayStateChange = (state) => velto.sendPlatformMessage("state", state + ":" + v.error);
            v.play(1);
            </script></body></html>)");
        const bool ended = RunUntil(
            [&] {
                const std::vector<std::string> seen = States();
                return !seen.empty() && (seen.back()[0] == '5' || seen.back()[0] == '6');
            },
            60);
        EXPECT_TRUE(ended) << Messages();
        return States();
    }
};

TEST_F(VideoObjectBesideTheMonitor, AStreamFasterThanItPlaysNeverRunsUnder) {
    EXPECT_EQ(PlayPaced(7), (std::vector<std::string>{"3:2", "1:2", "5:2"}));
}

// After a seek on a source that comes slowly, the object buffers and plays on, with no error between.
TEST_F(VideoObjectBesideTheMonitor, ASeekOnASlowSourceBuffersOnceAndPlaysOn) {
    test::HttpServer server;
    ServePaced(server, "/long.mp4", MEDIA_CLIPS "/long.mp4", 10, 1.2);
    Open(R"(<html><body style="margin:0">
        <object id="v" type="video/mp4" style="width:320px;height:240px"
                data=")" +
         server.Url("/long.mp4") + R"("></object><script>
        const v = document.getElementById("v");
        v.onPlayStateChange = (state) => {
            velto.sendPlatformMessage("state", state + ":" + v.error);
            if (state == 1 && !v.sought) {
                v.sought = true;
                velto.sendPlatformMessage("seek", String(v.seek(6000)));
            }
        };
        v.play(1);
        </script></body></html>)");
    ASSERT_TRUE(RunUntil(
        [&] {
            const std::vector<std::string> seen = States();
            return !seen.empty() && (seen.back()[0] == '5' || seen.back()[0] == '6');
        },
        60))
        << Messages();
    const std::vector<std::string> seen = States();
    EXPECT_EQ(seen.back(), "5:2") << Messages();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "6:5"), 0) << Messages();
    EXPECT_LE(seen.size(), 5u) << "connecting, playing, a seek's buffering and playing, the end: "
                               << Messages();
}

TEST_F(VideoObjectBesideTheMonitor, AStreamSlowerThanItPlaysBuffersAndGoesOn) {
    const std::vector<std::string> seen = PlayPaced(0.7);
    ASSERT_GE(seen.size(), 4u) << Messages();
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 3),
              (std::vector<std::string>{"3:2", "1:2", "3:2"}))
        << Messages();
    EXPECT_EQ(seen.back(), "5:2") << Messages();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "6:5"), 0) << Messages();
}

}  // namespace
