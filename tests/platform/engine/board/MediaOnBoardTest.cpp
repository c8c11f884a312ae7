// Media elements of real pages on the board: generated clips play through the application's player
// factory, their pictures show on the video plane through the page at the element's place, their sound
// reaches the audio output, and bad input ends in the element's error or end with the page alive.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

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

// Waits until the screenshot holds each colour at its point.
::testing::AssertionResult Shows(
    std::initializer_list<std::tuple<int, int, std::initializer_list<uint32_t>>> spots) {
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

std::string Page(const std::string& body) {
    return std::string(
               "<!DOCTYPE html><html><head><meta charset='utf-8'></head>"
               "<body style='margin:0;background:#ffffff'><script>") +
           kScript + "</script>" + body + "</body></html>";
}

class MediaOnBoard : public ::testing::Test {
protected:
    void SetUp() override { server.Mount("/clips", MEDIA_CLIPS); }

    std::unique_ptr<BoardProcess> Start(const std::string& page) {
        server.Page("/page.html", Page(page));
        auto board = std::make_unique<BoardProcess>(
            std::vector<std::string>{TestProgram("media_board_client"), server.Url("/page.html")});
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
            element.onended = () => { say('ended', clip[0]); setTimeout(next); };
            element.onerror = () => { say('error', clip[0], element.error.code); setTimeout(next); };
            element.src = '/clips/' + clip[0];
            element.play();
        }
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
    }
    Exit(*board);
}

}  // namespace
}  // namespace board_test
