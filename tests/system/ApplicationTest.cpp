// The applications as a viewer meets them under the supervisor: the shipped home screen, hot keys, the two
// navigation modes, the loading indicator, the on-screen keyboard and the store shell, seen on the panel
// and in what the pages report.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include "SystemFixture.h"
#include "support/Wait.h"

namespace board_test {
namespace {

constexpr uint32_t kPageColour = 0x00FF00;
constexpr uint32_t kButtonColour = 0x008000;
constexpr uint32_t kFocusColour = 0xFFB020;  // the home screen's focus ring
constexpr uint32_t kTileColour = 0x1B2230;
constexpr int kBrowserTileX = 1100;  // a column of the fourth tile
constexpr uint32_t kCursorColour = 0xFFFFFF;

// Reports its loads (how it was reached), its keys, focus and clicks; "n" goes to the other page, "c" asks
// for the cursor.
const char kKeysPage[] = R"(<html><body style="margin:0;background:#00ff00">
<style>button { position: absolute; top: 310px; width: 200px; height: 100px; background: #008000; border: 0 }</style>
<button id="left" style="left:100px">left</button><button id="right" style="left:600px">right</button>
<script>
  const report = text => velto.sendPlatformMessage("report", text);
  const page = location.pathname.split("/").pop();
  addEventListener("pageshow", e => report(page + " " + (e.persisted ? "back_forward" : performance.getEntriesByType("navigation")[0].type)));
  document.addEventListener("keydown", e => {
    if (e.keyCode == 78) location.href = page == "keys.html" ? "keys2.html" : "keys.html";
    if (e.keyCode == 67) velto.sendPlatformMessage("navigation_mode", "cursor");
    report("key " + e.keyCode);
  });
  for (const button of document.querySelectorAll("button")) {
    button.addEventListener("focus", () => report("focus " + button.id));
    button.addEventListener("click", () => report("click " + button.id));
  }
  document.getElementById("left").focus();
</script></body></html>)";

std::string Reported(const std::string& text) {
    return "Platform:[report|" + text + "]\n";
}

// A supervisor that starts home at once with `url` as its home page.
std::vector<std::string> Supervisor(const std::string& url) {
    return {VeltoApp(), "-s", "-u", url};
}

// Whether the home screen's focus ring runs along the top of the tile over column x: the first tile covers
// x = 205, the second x = 500, however many tiles the screen has.
bool RingOver(const Picture& picture, int x) {
    for (int y = 132; picture.width > 0 && y < 152; ++y) {
        if (picture.At(x, y) == kFocusColour) {
            return true;
        }
    }
    return false;
}

// A point on the top edge of a focused button of the browser's exit dialog.
struct Point {
    int x, y;
};
constexpr Point kLeaveButton{362, 366};
constexpr Point kStayButton{546, 366};

bool RingAt(Point point) {
    return test::WaitFor(
        [&] {
            const Picture picture = Screenshot();
            for (int y = point.y - 4; picture.width > 0 && y <= point.y + 4; ++y) {
                if (picture.At(point.x, y) == kFocusColour) {
                    return true;
                }
            }
            return false;
        },
        kPageDeadline);
}

bool FocusOn(BoardProcess& board, int x, int other) {
    return test::WaitFor(
        [&] {
            Drain(board);
            const Picture picture = Screenshot();
            return RingOver(picture, x) && !RingOver(picture, other);
        },
        kPageDeadline);
}

bool PressAndSee(BoardProcess& board, const std::string& key, const std::string& text) {
    return Press(key) && WaitForCount(board, text, Count(board.out(), text) + 1);
}

// The home screen that ships: OK opens the focused tile's application, whose BACK or EXIT returns home with
// the focus on the tile that opened it.
TEST(Applications, HomeOpensATileAndComesBackWithTheFocusWhereItWas) {
    BoardProcess board({VeltoApp(), "-s"}, Environment(true));
    const std::string home = "file://" VELTO_RESOURCES "/lan/home.html";
    ASSERT_TRUE(board.WaitForOutput(LoadLine(home), kPageDeadline)) << board.out();
    ASSERT_TRUE(WaitForBoard());
    // Pressed as home starts, the key waits for the page; the video tile that comes later leaves the focus
    // where the key put it.
    ASSERT_TRUE(Press("CURSOR_RIGHT"));
    ASSERT_TRUE(Shows(board, kTileColour, 785, 200)) << "the video tile";
    ASSERT_TRUE(FocusOn(board, 500, 205));
    ASSERT_TRUE(Press("OK"));
    const std::string remote = "file://" VELTO_RESOURCES "/apps/remote.html";
    ASSERT_TRUE(WaitForCount(board, LoadLine(remote), 1)) << board.out();
    ASSERT_TRUE(PressAndSee(board, "RED", "Platform:[remote.key|403]")) << board.out();

    for (const char* key : {"EXIT", "BACK"}) {
        SCOPED_TRACE(key);
        const size_t homes = Count(board.out(), LoadLine(home + "?focus_item=remote"));
        ASSERT_TRUE(Press(key));
        ASSERT_TRUE(WaitForCount(board, LoadLine(home + "?focus_item=remote"), homes + 1)) << board.out();
        ASSERT_TRUE(FocusOn(board, 500, 205));
        if (std::string(key) == "EXIT") {
            ASSERT_TRUE(Press("OK"));
            ASSERT_TRUE(WaitForCount(board, LoadLine(remote), 2)) << board.out();
        }
    }
    // The browser's tile comes after the video tile, which shows only once its clip is read: home comes
    // back with the focus on it all the same, not on the item that its place holds until then.
    ASSERT_TRUE(Shows(board, kTileColour, 785, 200)) << "the video tile";
    ASSERT_TRUE(Press("CURSOR_RIGHT"));
    ASSERT_TRUE(Press("CURSOR_RIGHT"));
    ASSERT_TRUE(FocusOn(board, kBrowserTileX, 500));
    ASSERT_TRUE(Press("OK"));
    ASSERT_TRUE(WaitForCount(board, "Page[pageview]::Loading Finished\n", 1)) << board.out();
    // EXIT asks first, with Stay focused: leave.
    ASSERT_TRUE(Press("EXIT"));
    ASSERT_TRUE(RingAt(kStayButton)) << "the browser's exit dialog\n" << (Drain(board), board.out());
    ASSERT_TRUE(Press("CURSOR_LEFT"));
    ASSERT_TRUE(RingAt(kLeaveButton));
    ASSERT_TRUE(Press("OK"));
    ASSERT_TRUE(WaitForCount(board, LoadLine(home + "?focus_item=browser"), 1)) << board.out();
    ASSERT_TRUE(FocusOn(board, kBrowserTileX, 500));
    EXPECT_EQ(Children(board.out()).size(), 7u);
    board.Signal(SIGTERM);
    EXPECT_EQ(board.Wait(), 1) << board.out();
}

// F5 reloads, F6 and F7 step through the history; ESCAPE, the remote's power key, ends the application
// process, and the supervisor starts home again.
TEST(Applications, HotKeysReloadStepThroughTheHistoryAndPowerDown) {
    WritePage("keys.html", kKeysPage);
    WritePage("keys2.html", kKeysPage);
    const std::string url = std::string("file://") + kPages + "/keys.html";
    BoardProcess board(Supervisor(url), Environment(true));
    ASSERT_TRUE(WaitForCount(board, Reported("keys.html navigate"), 1)) << board.out();
    ASSERT_TRUE(WaitForBoard());

    ASSERT_TRUE(PressAndSee(board, "n", Reported("keys2.html navigate"))) << board.out();
    ASSERT_TRUE(PressAndSee(board, "F6", Reported("keys.html back_forward"))) << board.out();
    ASSERT_TRUE(PressAndSee(board, "F7", Reported("keys2.html back_forward"))) << board.out();
    ASSERT_TRUE(PressAndSee(board, "F5", Reported("keys2.html reload"))) << board.out();
    // Hot keys never reach the page.
    for (const char* code : {"key 116", "key 117", "key 118"}) {
        EXPECT_EQ(Count(board.out(), Reported(code)), 0u) << code;
    }

    ASSERT_TRUE(Press("ESCAPE"));
    ASSERT_TRUE(board.WaitForOutput("Shutdown ,quit APP\n")) << board.out();
    ASSERT_TRUE(WaitForCount(board, Reported("keys.html navigate"), 2)) << board.out();
    EXPECT_EQ(Children(board.out()).size(), 2u);
    board.Signal(SIGTERM);
    EXPECT_EQ(board.Wait(), 1) << board.out();
}

// Spatial navigation moves the focus with the arrows; the cursor mode shows the pointer in the middle of the
// screen, moves it with the arrows and clicks with RETURN; F10 goes back to spatial navigation.
TEST(Applications, BothNavigationModesDriveThePageWithTheArrows) {
    WritePage("keys.html", kKeysPage);
    const std::string url = std::string("file://") + kPages + "/keys.html";
    BoardProcess board(Supervisor(url), Environment(true));
    ASSERT_TRUE(WaitForCount(board, Reported("focus left"), 1)) << board.out();
    ASSERT_TRUE(WaitForBoard());
    ASSERT_TRUE(Shows(board, kButtonColour, 650, 365)) << "no cursor";

    ASSERT_TRUE(PressAndSee(board, "CURSOR_RIGHT", Reported("focus right"))) << board.out();
    const size_t arrows = Count(board.out(), Reported("key 39"));

    ASSERT_TRUE(Press("c"));
    ASSERT_TRUE(Shows(board, kCursorColour, 650, 365)) << "the arrow's body, its tip at the centre";
    ASSERT_TRUE(Press("CURSOR_RIGHT"));
    ASSERT_TRUE(Shows(board, kCursorColour, 655, 365));
    ASSERT_TRUE(PressAndSee(board, "RETURN", Reported("click right"))) << board.out();
    EXPECT_EQ(Count(board.out(), Reported("key 39")), arrows) << "the arrow moved the pointer only";

    ASSERT_TRUE(Press("F10"));
    ASSERT_TRUE(Shows(board, kButtonColour, 655, 365)) << "the cursor has gone";
    ASSERT_TRUE(PressAndSee(board, "CURSOR_LEFT", Reported("focus left"))) << board.out();
    board.Signal(SIGTERM);
    EXPECT_EQ(board.Wait(), 1) << board.out();
}

// While a page loads, the indicator shows in the lower right corner over it, and goes when the load ends.
TEST(Applications, TheLoadingIndicatorShowsWhileThePageLoads) {
    std::atomic<bool> release{false};
    httplib::Server server;
    server.Get("/app.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(
            R"(<html><body style="margin:0;background:#00ff00"><img src="slow.png"></body></html>)",
            "text/html");
    });
    server.Get("/slow.png", [&release](const httplib::Request&, httplib::Response& response) {
        test::WaitFor([&release] { return release.load(); }, std::chrono::seconds(30));
        response.status = 404;
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/app.html";
    {
        BoardProcess board(Supervisor(url), Environment(true));
        ASSERT_TRUE(board.WaitForOutput(LoadLine(url), kPageDeadline)) << board.out();
        ASSERT_TRUE(WaitForBoard());
        ASSERT_TRUE(Shows(board, kPageColour));
        // The indicator's dark box, a fifth of the page's green through it.
        const auto indicator = [] {
            const Picture picture = Screenshot();
            const uint32_t pixel = picture.width > 0 ? picture.At(1010, 630) : kPageColour;
            return ((pixel >> 8) & 0xFF) < 0x80;
        };
        EXPECT_TRUE(test::WaitFor(indicator, kPageDeadline)) << board.out();
        EXPECT_TRUE(Shows(board, kPageColour, 900, 630)) << "only in its corner";
        release = true;
        EXPECT_TRUE(Shows(board, kPageColour, 1010, 630)) << board.out();
        board.Signal(SIGTERM);
        EXPECT_EQ(board.Wait(), 1) << board.out();
    }
    release = true;
    server.stop();
    serving.join();
}

// A text field with the focus brings up the on-screen keyboard, which types its focused key on OK and the
// next after an arrow; BACK closes it.
TEST(Applications, TheOnScreenKeyboardTypesIntoTheField) {
    WritePage("field.html", R"(<html><body style="margin:0;background:#00ff00">
<input id="field" style="margin:100px;font-size:40px" autofocus>
<script>
  const field = document.getElementById("field");
  field.addEventListener("input", () => velto.sendPlatformMessage("report", "value " + field.value));
  field.focus();
</script></body></html>)");
    const std::string url = std::string("file://") + kPages + "/field.html";
    BoardProcess board(Supervisor(url), Environment(true));
    ASSERT_TRUE(board.WaitForOutput(LoadLine(url), kPageDeadline)) << board.out();
    ASSERT_TRUE(WaitForBoard());
    // The settings for local pages let the keyboard come up as soon as a text field has the focus.
    ASSERT_TRUE(Shows(board, kFocusColour, 22, 560)) << "the keyboard, its first key focused";
    ASSERT_TRUE(PressAndSee(board, "OK", Reported("value 1"))) << board.out();
    ASSERT_TRUE(Press("CURSOR_RIGHT"));
    ASSERT_TRUE(PressAndSee(board, "OK", Reported("value 12"))) << board.out();
    // A keyboard's typed characters go into the field too, with the on-screen keyboard up.
    ASSERT_TRUE(PressAndSee(board, "x", Reported("value 12x"))) << board.out();
    ASSERT_TRUE(PressAndSee(board, "Y", Reported("value 12xY"))) << board.out();
    ASSERT_TRUE(Press("BACK"));
    EXPECT_TRUE(Shows(board, kPageColour, 640, 600)) << "the keyboard has gone";
    board.Signal(SIGTERM);
    EXPECT_EQ(board.Wait(), 1) << board.out();
}

// A page that switches the keyboard off while it is shown gets the focus back: the remote reaches it.
TEST(Applications, AKeyboardSwitchedOffWhileShownLeavesTheKeysWithThePage) {
    WritePage("release.html", R"(<html><body style="margin:0;background:#00ff00">
<input id="field" style="margin:100px;font-size:40px" autofocus>
<script>
  const report = text => velto.sendPlatformMessage("report", text);
  const field = document.getElementById("field");
  field.addEventListener("input", () => {
    report("value " + field.value);
    velto.sendPlatformMessage("page.webime.enabled", "false");
  });
  document.addEventListener("keydown", e => report("key " + e.keyCode));
  field.focus();
</script></body></html>)");
    const std::string url = std::string("file://") + kPages + "/release.html";
    BoardProcess board(Supervisor(url), Environment(true));
    ASSERT_TRUE(board.WaitForOutput(LoadLine(url), kPageDeadline)) << board.out();
    ASSERT_TRUE(WaitForBoard());
    ASSERT_TRUE(Shows(board, kFocusColour, 22, 560)) << "the keyboard, its first key focused";
    ASSERT_TRUE(PressAndSee(board, "OK", Reported("value 1"))) << board.out();
    EXPECT_TRUE(Shows(board, kPageColour, 640, 600)) << "the keyboard has gone";
    EXPECT_TRUE(PressAndSee(board, "CURSOR_DOWN", Reported("key 40"))) << board.out();
    board.Signal(SIGTERM);
    EXPECT_EQ(board.Wait(), 1) << board.out();
}

// The local video application, from the clip the build makes: its frames reach the board's video plane.
TEST(Applications, TheVideoApplicationPlaysItsClipOnTheVideoPlane) {
    const std::string url = "file://" VELTO_RESOURCES "/apps/video.html";
    BoardProcess board(Supervisor(url), Environment(true));
    ASSERT_TRUE(board.WaitForOutput(LoadLine(url), kPageDeadline)) << board.out();
    ASSERT_TRUE(WaitForBoard());
    EXPECT_TRUE(test::WaitFor(
        [&board] {
            Drain(board);
            return Stat("video_frames") > 10;
        },
        kPageDeadline))
        << board.out();
    board.Signal(SIGTERM);
    EXPECT_EQ(board.Wait(), 1) << board.out();
}

// A program whose player module can't be loaded says why, and its pages run on: a video fails in the
// element's error, and the page goes on to report after it.
TEST(Applications, WithoutItsPlayerModuleAPageRunsAndItsVideoFails) {
    namespace fs = std::filesystem;
    const fs::path built = fs::path(VeltoApp()).parent_path().parent_path();
    const fs::path copy = "/tmp/install";
    fs::create_directories(copy / "bin");
    fs::create_directories(copy / "lib");
    fs::copy_file(built / "bin" / "veltoapp", copy / "bin" / "veltoapp");
    for (const fs::directory_entry& entry : fs::directory_iterator(built / "lib")) {
        if (entry.path().filename() != "libvelto_player.so") {
            fs::create_symlink(entry.path(), copy / "lib" / entry.path().filename());
        }
    }
    WritePage("video.html", R"html(<html><body style="margin:0;background:#00ff00">
<video id="v" src="file://)html" VELTO_RESOURCES R"html(/apps/clips/demo.mp4" autoplay></video><script>
  const v = document.getElementById("v");
  v.addEventListener("error", () => {
    velto.sendPlatformMessage("report", "error " + v.error.code + " types '" + v.canPlayType("video/mp4") + "'");
    setTimeout(() => velto.sendPlatformMessage("report", "alive"), 100);
  });
</script></body></html>)html");
    const std::string url = std::string("file://") + kPages + "/video.html";
    BoardProcess board({(copy / "bin" / "veltoapp").string(), "-s", "-u", url}, Environment(true));
    EXPECT_TRUE(WaitForCount(board, Reported("error 4 types ''"), 1)) << board.out();
    EXPECT_TRUE(WaitForCount(board, Reported("alive"), 1)) << board.out();
    EXPECT_NE(board.out().find("No players: /tmp/install/lib/libvelto_player.so"), std::string::npos)
        << board.out();
    board.Signal(SIGTERM);
    EXPECT_EQ(board.Wait(), 1) << board.out();
}

// The store shell, as the platform starts it: the keys the web shell keeps for itself reach its page, it
// ignores "close", and "window.close()" ends it.
TEST(Applications, TheStoreShellPassesFunctionKeysAndClosesOnlyOnWindowClose) {
    WritePage("store.html", R"html(<html><body style="margin:0;background:#00ff00"><script>
  document.addEventListener("keydown", e => {
    if (e.keyCode == 88) velto.sendPlatformMessage("close", "");
    if (e.keyCode == 87) velto.sendPlatformMessage("window.close()",
              "");
    velto.sendPlatformMessage("report", "key " + e.keyCode);
});
</script></body></html>)html");
    const std::string url = std::string("file://") + kPages + "/store.html";
    BoardProcess board({VeltoApp(), "-t", "pirel", "-u", url}, Environment(false));
    ASSERT_TRUE(board.WaitForOutput(LoadLine(url), kPageDeadline)) << board.out();
    ASSERT_TRUE(WaitForBoard());
    ASSERT_TRUE(Shows(board, kPageColour));
    for (const char* key : {"F10", "F7"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(
            PressAndSee(board, key, std::string(key) == "F10" ? Reported("key 121") : Reported("key 118")))
            << board.out();
    }
    ASSERT_TRUE(PressAndSee(board, "x", Reported("key 88"))) << board.out();
    ASSERT_TRUE(PressAndSee(board, "F10", Reported("key 121"))) << "still there after close";
    ASSERT_TRUE(Press("w"));
    EXPECT_EQ(board.Wait(), 1) << board.out();
}

// The README's example, opened from a home page: it shows, names the keys it gets, and BACK brings home back.
TEST(Applications, TheReadmesExampleRunsAndEndsWithBack) {
    WritePage("opener.html", R"(<html><body style="margin:0;background:#00ff00"><script>
  document.addEventListener("keydown", e => {
    if (e.keyCode == 13) velto.sendPlatformMessage("loadappwebui", "file://)" VELTO_DOCS R"(/hello.html");
  });
</script></body></html>)");
    const std::string url = std::string("file://") + kPages + "/opener.html";
    BoardProcess board(Supervisor(url), Environment(true));
    ASSERT_TRUE(board.WaitForOutput(LoadLine(url), kPageDeadline)) << board.out();
    ASSERT_TRUE(WaitForBoard());
    ASSERT_TRUE(Shows(board, kPageColour));
    ASSERT_TRUE(Press("OK"));
    ASSERT_TRUE(Shows(board, 0x102030, 1200, 700)) << board.out();
    // The white of the first line's letters.
    const auto line = [] {
        const Picture picture = Screenshot();
        std::vector<bool> white;
        for (int y = 100; picture.width > 0 && y < 220; ++y) {
            for (int x = 80; x < 1200; ++x) {
                white.push_back(picture.At(x, y) == 0xFFFFFF);
            }
        }
        return white;
    };
    std::vector<bool> before;
    ASSERT_TRUE(test::WaitFor([&] {
        before = line();
        return std::count(before.begin(), before.end(), true) > 100;
    }));
    ASSERT_TRUE(Press("a"));
    EXPECT_TRUE(test::WaitFor([&] {
        Drain(board);
        return line() != before;
    }));
    ASSERT_TRUE(Press("BACK"));
    EXPECT_TRUE(Shows(board, kPageColour)) << board.out();
    EXPECT_EQ(Count(board.out(), LoadLine(url)), 2u);
    board.Signal(SIGTERM);
    EXPECT_EQ(board.Wait(), 1) << board.out();
}

}  // namespace
}  // namespace board_test
