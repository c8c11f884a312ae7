// velto-board from outside: DirectFB programs on it, its verbs, and what it does when a program ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "BoardHarness.h"
#include "Handles.h"
#include "mi/BoardLink.h"

namespace board_test {
namespace {

[[maybe_unused]] const bool kPrivateTmp = (EnterPrivateTmp(), true);

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0;

std::vector<std::string> Client(const std::string& name, const std::string& option = "") {
    std::vector<std::string> command = {TestProgram("board_drawing_client"), name};
    if (!option.empty()) {
        command.push_back(option);
    }
    return command;
}

// Runs the scene to "ready" and answers its screenshot.
Picture DrawScene(const std::vector<std::string>& env, int64_t* fills, int64_t* blits) {
    BoardProcess board(Client("scene"), env);
    EXPECT_TRUE(board.WaitForOutput("base")) << board.err();
    EXPECT_EQ(Verb({"key", "OK"}).status, 0);
    EXPECT_TRUE(board.WaitForOutput("ready")) << board.err();
    *fills = Stat("fills");
    *blits = Stat("blits");
    Picture picture = Screenshot();
    EXPECT_EQ(Verb({"key", "EXIT"}).status, 0);
    EXPECT_EQ(board.Wait(), 0) << board.err();
    return picture;
}

TEST(Board, ShowsWhatTheEngineDrewAndTheSameWithoutIt) {
    int64_t fills = 0, blits = 0;
    const Picture accelerated = DrawScene({}, &fills, &blits);
    EXPECT_GT(fills, 0);
    EXPECT_EQ(blits, 2);
    ASSERT_EQ(accelerated.width, 1280);
    ASSERT_EQ(accelerated.height, 720);
    struct {
        int x, y;
        uint32_t rgb;
    } const kSpots[] = {
        {10, 10, kRed},     {639, 99, kRed},    {640, 10, kBlack},  {205, 305, kBlue},    {215, 325, kGreen},
        {400, 100, kGreen}, {499, 149, kGreen}, {500, 149, kBlack}, {625, 425, 0x808080}, {1000, 600, kBlack},
    };
    for (const auto& spot : kSpots) {
        EXPECT_EQ(accelerated.At(spot.x, spot.y), spot.rgb) << spot.x << "," << spot.y;
    }
    const Picture software = DrawScene({"DFBARGS=no-hardware"}, &fills, &blits);
    EXPECT_EQ(fills, 0);
    EXPECT_EQ(blits, 0);
    EXPECT_EQ(software.pixels, accelerated.pixels);
}

TEST(Board, KeysAndClicksArriveAsDirectFBEvents) {
    BoardProcess board(Client("scene"));
    ASSERT_TRUE(board.WaitForOutput("base")) << board.err();
    ASSERT_EQ(Verb({"key", "OK"}).status, 0);
    ASSERT_TRUE(board.WaitForOutput("ready"));
    EXPECT_EQ(Verb({"key", "CURSOR_DOWN", "a", "RED"}).status, 0);
    EXPECT_EQ(Verb({"click", "10", "20"}).status, 0);
    EXPECT_EQ(Verb({"move", "30", "40"}).status, 0);
    EXPECT_EQ(Verb({"key", "EXIT"}).status, 0);
    EXPECT_EQ(board.Wait(), 0);
    const std::string expected =
        "ready\nkeydown 0xf003\nkeyup 0xf003\nkeydown 0x61\nkeyup 0x61\nkeydown 0xf042\nkeyup 0xf042\n"
        "axis 0 10\naxis 1 20\nbuttondown 0\nbuttonup 0\naxis 0 30\naxis 1 40\nkeydown 0xf062\nkeyup "
        "0xf062\n";
    EXPECT_NE(board.out().find(expected), std::string::npos) << board.out();
}

TEST(Board, ClearsWhatAProgramShowedWhenItEnds) {
    BoardProcess board({"/bin/sh", "-c", "\"$0\" scene --draw-only && echo drawn && exec sleep 60",
                        TestProgram("board_drawing_client")});
    ASSERT_TRUE(board.WaitForOutput("drawn")) << board.err();
    const Picture picture = Screenshot();
    ASSERT_EQ(picture.width, 1280);
    for (const uint32_t pixel : picture.pixels) {
        ASSERT_EQ(pixel & 0xFFFFFF, kBlack);
    }
    EXPECT_GT(Stat("flips"), 0);
}

TEST(Board, RunEndsWithTheCommandsStatusAndPassesSignalsOn) {
    BoardProcess failing({"/bin/sh", "-c", "exit 3"});
    EXPECT_EQ(failing.Wait(), 3);
    BoardProcess sleeping({"/bin/sleep", "60"});
    ASSERT_TRUE(WaitForBoard());
    sleeping.Signal(SIGTERM);
    EXPECT_EQ(sleeping.Wait(), 128 + SIGTERM);
    BoardProcess missing({"/nonexistent/program"});
    EXPECT_EQ(missing.Wait(), 127);
    EXPECT_NE(missing.err().find("cannot run /nonexistent/program"), std::string::npos);
}

TEST(Board, HomeSendsThePlatformsRequestAndThePlatformPipeIsRead) {
    ASSERT_EQ(mkfifo("/tmp/velto_svc_input", 0600), 0);
    const int supervisor = open("/tmp/velto_svc_input", O_RDWR | O_NONBLOCK);
    BoardProcess board(Idle());
    ASSERT_TRUE(WaitForBoard());
    ASSERT_EQ(Verb({"home", "http://127.0.0.1/home.html"}).status, 0);
    char record[264] = {};
    ASSERT_EQ(read(supervisor, record, sizeof(record)), 264);
    int32_t type = 0, data = 0;
    memcpy(&type, record, 4);
    memcpy(&data, record + 4, 4);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(data, 9);
    EXPECT_STREQ(record + 8, "http://127.0.0.1/home.html");
    close(supervisor);

    // The platform agent's focus request, as it writes it.
    const int platform = open("/tmp/ssd_apm_input", O_WRONLY | O_NONBLOCK);
    ASSERT_GE(platform, 0);
    char focus[264] = {1, 0, 0, 0, 6};
    ASSERT_EQ(write(platform, focus, sizeof(focus)), 264);
    close(platform);
    board.Signal(SIGTERM);
    board.Wait();
    EXPECT_NE(board.err().find("the application takes the focus"), std::string::npos) << board.err();
}

struct VerbCase {
    std::vector<std::string> args;
    const char* line;
};

void ExpectFailures(const std::vector<VerbCase>& cases) {
    for (const VerbCase& c : cases) {
        const Result result = Verb(c.args);
        EXPECT_NE(result.status, 0) << c.args[0];
        EXPECT_NE(result.err.find(c.line), std::string::npos) << c.args[0] << ": " << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

TEST(Board, VerbsFailWithOneClearLine) {
    const char* noBoard = "no board is running";
    ExpectFailures({{{"key", "OK"}, noBoard},
                    {{"move", "1", "2"}, noBoard},
                    {{"click", "1", "2"}, noBoard},
                    {{"home"}, noBoard},
                    {{"screenshot", "/tmp/x.png"}, noBoard},
                    {{"stats"}, noBoard},
                    {{"frobnicate"}, "unknown verb"}});
    BoardProcess board(Idle());
    ASSERT_TRUE(WaitForBoard());
    ExpectFailures({{{"key", "NO_SUCH_KEY"}, "unknown key name: NO_SUCH_KEY"},
                    {{"key", "OK"}, "no program on the board takes input"},
                    {{"move", "-1", "5"}, "usage: velto-board move X Y"},
                    {{"screenshot", "/nonexistent/shot.png"}, "cannot write /nonexistent/shot.png"},
                    {{"home", "http://127.0.0.1/"}, "no supervisor reads /tmp/velto_svc_input"},
                    {{"home", std::string(300, 'u')}, "longer than 255 bytes"}});
    const Result second = RunProgram({BoardPath(), "run", "--headless", "--", "/bin/true"});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("a board already runs here"), std::string::npos);
    const Result help = Verb({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("screenshot FILE.png"), std::string::npos);
}

// A program that has stopped reading its input is told from one that takes none: the events it can't
// hold are lost, and the verb says so.
TEST(Board, SaysWhenTheProgramsInputIsFull) {
    BoardProcess board(Idle());
    ASSERT_TRUE(WaitForBoard());
    const board::UniqueFd input(board::BoardLink::ConnectRaw());
    ASSERT_TRUE(input.valid());
    board::Request subscribe{};
    subscribe.op = board::Op::Subscribe;
    board::Reply reply{};
    ASSERT_EQ(send(input.get(), &subscribe, sizeof(subscribe), MSG_NOSIGNAL), ssize_t(sizeof(subscribe)));
    ASSERT_EQ(recv(input.get(), &reply, sizeof(reply), 0), ssize_t(sizeof(reply)));
    std::vector<std::string> keys(201, "a");
    keys[0] = "key";
    Result pressed;
    for (int round = 0; round < 100 && (pressed = Verb(keys)).status == 0; ++round) {
    }
    EXPECT_NE(pressed.status, 0);
    EXPECT_NE(pressed.err.find("takes no more input"), std::string::npos) << pressed.err;
}

}  // namespace
}  // namespace board_test
