// The web application shells on the board, driven by the remote and by their pages' commands.
#include <gtest/gtest.h>

#include <string>

#include "BoardHarness.h"
#include "support/HttpServer.h"
#include "support/Wait.h"

namespace board_test {
namespace {

[[maybe_unused]] const bool kPrivateTmp = (EnterPrivateTmp(), true);

using Server = test::HttpServer;

// A page that reports its keys and sends the command its URL names on OK.
constexpr const char* kPage = R"(<html><body style="margin:0;background:#00ff00"><script>
    document.addEventListener("keydown", e => {
      if (e.keyCode == 13) {
        const [name, value] = decodeURIComponent(location.hash.slice(1)).split("=");
        velto.sendPlatformMessage(name, value || "");
      } else {
        velto.sendPlatformMessage("key", String(e.keyCode));
      }
    });</script></body></html>)";

std::vector<std::string> Shell(const std::string& type, const std::string& url) {
    return {TestProgram("shell_client"), type, url};
}

TEST(ShellOnBoard, TheWebShellShowsItsPageAndEndsOnExit) {
    Server server;
    server.Page("/app.html", kPage);
    BoardProcess board(Shell("web", server.Url("/app.html")));
    ASSERT_TRUE(board.WaitForOutput("started\n")) << board.err();
    Picture picture;
    EXPECT_TRUE(test::WaitFor([&] {
        picture = Screenshot();
        return picture.width > 0 && picture.At(640, 360) == 0x00FF00;
    }));
    ASSERT_EQ(Verb({"key", "EXIT"}).status, 0);
    EXPECT_TRUE(board.WaitForOutput("ended\n")) << board.out();
    EXPECT_EQ(board.Wait(), 0) << board.err();
}

// The cursor mode gives the pointer to the cursor keys and shows the cursor in the middle of the screen;
// F10 takes it away again. (The remote's F9 arrives as CUSTOM80, so the page asks for the mode.)
TEST(ShellOnBoard, TheCursorModeMovesThePointerWithTheCursorKeys) {
    Server server;
    server.Page("/app.html", kPage);
    BoardProcess board(Shell("web", server.Url("/app.html#navigation_mode=cursor")),
                       {"VELTO_DEBUG=dfbinput=2,dfb=4,webapp=2"});
    ASSERT_TRUE(board.WaitForOutput("started\n")) << board.err();
    auto shows = [](int x, int y, uint32_t rgb) {
        Picture picture;
        return test::WaitFor([&] {
            picture = Screenshot();
            return picture.width > 0 && picture.At(x, y) == rgb;
        });
    };
    ASSERT_TRUE(shows(650, 365, 0x00FF00));  // no cursor yet
    ASSERT_EQ(Verb({"key", "OK"}).status, 0);
    EXPECT_TRUE(shows(650, 365, 0xFFFFFF));  // the arrow's body, its tip at the centre
    ASSERT_EQ(Verb({"key", "CURSOR_RIGHT"}).status, 0);
    EXPECT_TRUE(shows(655, 365, 0xFFFFFF));
    EXPECT_TRUE(shows(650, 365, 0x00FF00));
    ASSERT_EQ(Verb({"key", "F10"}).status, 0);
    EXPECT_TRUE(shows(655, 365, 0x00FF00));
    ASSERT_EQ(Verb({"key", "EXIT"}).status, 0);
    EXPECT_EQ(board.Wait(), 0) << board.err();
}

TEST(ShellOnBoard, PageCommandsThatChangeTheApplicationGoToTheManager) {
    Server server;
    server.Page("/app.html", kPage);
    const struct {
        const char* hash;
        const char* expected;
    } cases[] = {
        {"loadappwebui=http://127.0.0.1/next.html", "command loadappwebui|http://127.0.0.1/next.html\n"},
        {"loadapplocal=lan/home.html", "command loadappwebui|file://"},
        {"loadappnative=tuner", "command loadappnative|tuner\n"},
        {"focus_item=3", "command focus_item|3\n"},
    };
    for (const auto& c : cases) {
        BoardProcess board(Shell("web", server.Url("/app.html#") + c.hash));
        ASSERT_TRUE(board.WaitForOutput("started\n")) << board.err();
        ASSERT_EQ(Verb({"key", "OK"}).status, 0);
        ASSERT_TRUE(board.WaitForOutput(c.expected)) << c.hash << board.out();
        ASSERT_EQ(Verb({"key", "EXIT"}).status, 0);
        EXPECT_EQ(board.Wait(), 0) << board.err();
    }
}

TEST(ShellOnBoard, TheStoreShellIgnoresCloseAndEndsTheProcessOnF12) {
    Server server;
    server.Page("/store.html", kPage);
    // The view's log shows each command it handles.
    BoardProcess board(Shell("pirel", server.Url("/store.html#close")), {"VELTO_DEBUG=vltapp=2"});
    ASSERT_TRUE(board.WaitForOutput("started\n")) << board.err();
    // "close", which the store ignores
    ASSERT_EQ(Verb({"key", "OK"}).status, 0);
    ASSERT_TRUE(board.WaitForOutput("Handle ASYNC Command[close|]")) << board.out();
    // The remote's ESCAPE arrives as F12, which ends the process without a command.
    ASSERT_EQ(Verb({"key", "ESCAPE"}).status, 0);
    EXPECT_EQ(board.Wait(), 0) << board.err();
    EXPECT_EQ(board.out().find("\nended\n"), std::string::npos) << board.out();
    EXPECT_EQ(board.out().find("command"), std::string::npos);
}

}  // namespace
}  // namespace board_test
