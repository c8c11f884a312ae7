// veltoapp as it runs on the TV: the supervisor, the home wrapper and the application processes, driven by
// the board's remote and signals, seen on its panel and in what the processes log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "SystemFixture.h"
#include "support/Wait.h"

namespace board_test {
namespace {

namespace fs = std::filesystem;

TEST(Supervisor, HomeStartsOnThePlatformsRequestAndTheStackBringsItBackAfterAnotherApplication) {
    BoardProcess board({VeltoApp(), "-s", "-u", kHomeURL}, Environment(false));
    ASSERT_TRUE(board.WaitForOutput("waiting for IPC to wake up app")) << board.out();
    ASSERT_TRUE(WaitForBoard());
    EXPECT_EQ(Count(board.out(), "Started child"), 0u);

    const std::string platformHome = std::string(kHomeURL) + "?from=platform";
    ASSERT_EQ(Verb({"home", platformHome}).status, 0);
    ASSERT_TRUE(board.WaitForOutput(LoadLine(platformHome), kPageDeadline)) << board.out();
    ASSERT_TRUE(Shows(board, kHomeColour));

    ASSERT_TRUE(Press("OK"));
    ASSERT_TRUE(WaitForCount(board, LoadLine(kWebURL), 1)) << board.out();
    // The outbox came onto the stack in reverse: home below the web application.
    const size_t web = board.out().find("Got command: ");
    ASSERT_NE(web, std::string::npos);
    EXPECT_LT(board.out().find("'home'", web), board.out().find("'web'", web));

    // A key pressed as soon as the second process starts its page, before anything shows, still reaches it.
    ASSERT_TRUE(Press("x"));
    ASSERT_TRUE(WaitForCount(board, LoadLine(platformHome), 2)) << board.out();
    ASSERT_TRUE(Shows(board, kHomeColour));
    EXPECT_EQ(Children(board.out()).size(), 3u);

    board.Signal(SIGTERM);
    EXPECT_EQ(board.Wait(), 1) << board.out();
}

// Without a URL of its own the platform's request starts the home page the supervisor was given.
TEST(Supervisor, AHomeRequestWithoutAURLStartsTheSupervisorsHomePage) {
    BoardProcess board({VeltoApp(), "-s", "-u", kHomeURL}, Environment(false));
    ASSERT_TRUE(board.WaitForOutput("waiting for IPC to wake up app")) << board.out();
    ASSERT_TRUE(WaitForBoard());
    ASSERT_EQ(Verb({"home"}).status, 0);
    ASSERT_TRUE(board.WaitForOutput(LoadLine(kHomeURL), kPageDeadline)) << board.out();
    EXPECT_TRUE(Shows(board, kHomeColour));
    EXPECT_EQ(Children(board.out()).size(), 1u);
    board.Signal(SIGTERM);
    EXPECT_EQ(board.Wait(), 1) << board.out();
}

TEST(Supervisor, NativeApplicationsAndWidgetsRunOnThePlatformAndHomeFollows) {
    BoardProcess board({VeltoApp(), "-s", "-u", kHomeURL}, Environment(true));
    ASSERT_TRUE(board.WaitForOutput(LoadLine(kHomeURL), kPageDeadline)) << board.out();
    ASSERT_TRUE(WaitForBoard());
    ASSERT_TRUE(Shows(board, kHomeColour));

    // A native application: the supervisor asks the platform and waits for it, then home runs again.
    ASSERT_TRUE(Press("1"));
    ASSERT_TRUE(board.WaitForOutput("ap is tvapp ui is \n")) << board.out();
    ASSERT_TRUE(board.WaitForOutput("Wait for APM launch[30]\n")) << board.out();
    ASSERT_TRUE(WaitForCount(board, LoadLine(kHomeURL), 2)) << board.out();

    // A widget: an application process of its own sends the platform its event and ends.
    ASSERT_TRUE(Press("2"));
    ASSERT_TRUE(WaitForCount(board, "ap is tvapp ui is input\n", 1)) << board.out();
    ASSERT_TRUE(WaitForCount(board, LoadLine(kHomeURL), 3)) << board.out();
    EXPECT_TRUE(Shows(board, kHomeColour));
    EXPECT_EQ(Children(board.out()).size(), 4u);

    board.Signal(SIGTERM);
    EXPECT_EQ(board.Wait(), 1) << board.out();
}

// The application process, or WebKit's web process under it, dies while the blue web application shows:
// the blue goes from the panel, home comes back, and nothing of the dead application is left running.
TEST(Supervisor, AKilledApplicationIsFollowedByTheNextWithNoStalePictureAndNoProcessBehind) {
    for (const bool killWebProcess : {false, true}) {
        SCOPED_TRACE(killWebProcess ? "WebKit's web process" : "the application process");
        BoardProcess board({VeltoApp(), "-s", "-u", kHomeURL}, Environment(true));
        ASSERT_TRUE(board.WaitForOutput(LoadLine(kHomeURL), kPageDeadline)) << board.out();
        ASSERT_TRUE(WaitForBoard());
        ASSERT_TRUE(Shows(board, kHomeColour));
        ASSERT_TRUE(Press("OK"));
        ASSERT_TRUE(Shows(board, kWebColour));
        const pid_t application = Children(board.out()).at(1);
        const pid_t session = getsid(application);
        ASSERT_GT(session, 0);
        const std::vector<pid_t> webProcesses = ChildrenNamed(application, "WPEWebProcess");
        ASSERT_FALSE(webProcesses.empty());
        const std::vector<pid_t> before = SessionProcesses(session);

        ASSERT_EQ(kill(killWebProcess ? webProcesses[0] : application, SIGKILL), 0);
        // Once the blue has gone it never comes back, and home follows.
        bool blueGone = false;
        bool stale = false;
        ASSERT_TRUE(test::WaitFor(
            [&] {
                Drain(board);
                const Picture picture = Screenshot();
                const uint32_t centre = picture.width > 0 ? picture.At(640, 360) : 0;
                stale = stale || (blueGone && centre == kWebColour);
                blueGone = blueGone || centre != kWebColour;
                return centre == kHomeColour;
            },
            kPageDeadline))
            << board.out();
        EXPECT_FALSE(stale);
        EXPECT_EQ(Children(board.out()).size(), 3u);
        // Every process of the dead application ends: the application, its web and network processes.
        EXPECT_TRUE(test::WaitFor([&] {
            return std::all_of(before.begin(), before.end(),
                               [session](pid_t pid) { return pid == session || Gone(pid); });
        }));

        board.Signal(SIGTERM);
        EXPECT_EQ(board.Wait(), 1) << board.out();
        EXPECT_TRUE(test::WaitFor([&] { return SessionProcesses(session).empty(); }));
    }
}

TEST(Supervisor, SigtermEndsEverythingAndRemovesThePipesEvenWithAFrozenApplication) {
    BoardProcess board({VeltoApp(), "-s", "-u", kHomeURL}, Environment(true));
    ASSERT_TRUE(board.WaitForOutput(LoadLine(kHomeURL), kPageDeadline)) << board.out();
    ASSERT_TRUE(WaitForBoard());
    ASSERT_TRUE(Shows(board, kHomeColour));
    const pid_t child = Children(board.out()).at(0);
    const pid_t session = getsid(child);
    ASSERT_TRUE(fs::exists("/tmp/velto_app_input"));

    ASSERT_EQ(kill(child, SIGSTOP), 0);
    // The stop is no end: the supervisor hears of it and keeps the child as its application.
    ASSERT_TRUE(board.WaitForOutput("::Child Singal[17]")) << board.out();
    board.Signal(SIGTERM);
    EXPECT_EQ(board.Wait(std::chrono::seconds(30)), 1) << board.out();
    EXPECT_NE(board.out().find("did not end in 5000 ms: killed"), std::string::npos) << board.out();
    EXPECT_EQ(Children(board.out()).size(), 1u);
    EXPECT_TRUE(Gone(child));
    for (const char* path :
         {"/tmp/velto_svc_input", "/tmp/velto_app_input", "/tmp/velto_cmd_file", "/tmp/velto_cmd_pipe"}) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    EXPECT_TRUE(test::WaitFor([&] { return SessionProcesses(session).empty(); }));
}

TEST(Supervisor, AProcessThatCannotStartExitsWithTwoAndSaysWhy) {
    struct Case {
        std::vector<std::string> arguments;
        const char* why;
    };
    const Case cases[] = {
        {{"-t", "home", "-u", kHomeURL}, "No display platform"},  // no board to draw on
        {{"-t", "sys", "-u", ":input"}, "Failed to load the application sys"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {VeltoApp()};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const Result result = RunProgram(argv);
        EXPECT_EQ(result.status, 2) << result.out;
        EXPECT_NE(result.out.find(c.why), std::string::npos) << result.out;
    }
    // On the desktop the board's media layer says what to do.
    const Result result = RunProgram({VeltoApp(), "-t", "web", "-u", kHomeURL});
    EXPECT_NE(result.err.find("no board is running: start one with velto-board run -- COMMAND"),
              std::string::npos)
        << result.err;
}

}  // namespace
}  // namespace board_test
