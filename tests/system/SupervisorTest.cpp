// veltoapp as it runs on the TV: the supervisor, the home wrapper and the application processes, driven by
// the board's remote and signals, seen on its panel and in what the processes log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>

#include "BoardHarness.h"
#include "support/Wait.h"

namespace board_test {
namespace {

namespace fs = std::filesystem;

[[maybe_unused]] const bool kPrivateTmp = (EnterPrivateTmp(), true);

constexpr auto kPageDeadline = std::chrono::seconds(40);
constexpr uint32_t kHomeColour = 0xFF0000;
constexpr uint32_t kWebColour = 0x0000FF;

const char kHomePage[] = R"(<html><body style="margin:0;background:#ff0000"><script>
  const commands = {13: ["loadappwebui", "file:///tmp/pages/web.html"], 49: ["loadappnative", "tvapp"],
                    50: ["loadappwidget", "tvapp:input"]};
  document.addEventListener("keydown", e => {
    const command = commands[e.keyCode];
    if (command) velto.sendPlatformMessage(command[0], command[1]);
  });
</script></body></html>)";

const char kWebPage[] = R"(<html><body style="margin:0;background:#0000ff"><script>
  document.addEventListener("keydown", e => { if (e.keyCode == 88) velto.sendPlatformMessage("close", ""); });
</script></body></html>)";

const char kHomeURL[] = "file:///tmp/pages/home.html";

std::string VeltoApp() {
    return (fs::path(BoardPath()).parent_path() / "veltoapp").string();
}

std::vector<std::string> Environment(bool demo) {
    fs::create_directories("/tmp/pages");
    fs::create_directories("/tmp/home");
    std::ofstream("/tmp/pages/home.html") << kHomePage;
    std::ofstream("/tmp/pages/web.html") << kWebPage;
    // Through a descriptor of its own the log writes each line as it comes, not when a buffer fills.
    std::vector<std::string> env = {"VELTO_RSRC=" VELTO_RESOURCES, "VELTO_HOME=/tmp/home",
                                    "VELTO_DEBUG_FILE=/dev/stdout", "VELTO_DEBUG=vtpage:2"};
    if (demo) {
        env.push_back("VELTO_DEMO_DISABLE_HOT_KEY=1");
    }
    return env;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// The pids of the application processes the supervisor started, in order.
std::vector<pid_t> Children(const std::string& out) {
    std::vector<pid_t> pids;
    const std::regex started(R"(::Started child\[([0-9]+)\])");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), started); it != std::sregex_iterator();
         ++it) {
        pids.push_back(pid_t(std::stoi((*it)[1])));
    }
    return pids;
}

// Reads what the processes wrote meanwhile: a full pipe would stall them.
void Drain(BoardProcess& board) {
    for (size_t read = SIZE_MAX; read != board.out().size() + board.err().size();) {
        read = board.out().size() + board.err().size();
        board.WaitForOutput(std::string(1, '\0'), std::chrono::milliseconds(1));
    }
}

bool ShowsColour(BoardProcess& board, uint32_t colour) {
    return test::WaitFor(
        [&board, colour] {
            Drain(board);
            const Picture picture = Screenshot();
            return picture.width > 0 && picture.At(640, 360) == colour;
        },
        kPageDeadline);
}

// Processes still in the session, WebKit's included.
std::vector<pid_t> SessionProcesses(pid_t session) {
    std::vector<pid_t> pids;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = pid_t(std::stoi(name));
        if (getsid(pid) == session) {
            pids.push_back(pid);
        }
    }
    return pids;
}

// Presses `key` once a second until `done`: a key pressed while the application process is still coming up
// may find no one to take it. The pages react to each key in one application only.
bool PressUntil(BoardProcess& board, const char* key, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kPageDeadline;
    while (std::chrono::steady_clock::now() < end) {
        if (Verb({"key", key}).status != 0) {
            return false;
        }
        for (int i = 0; i < 20; ++i) {
            Drain(board);
            if (done()) {
                return true;
            }
            board.WaitForOutput(std::string(1, '\0'), std::chrono::milliseconds(50));
        }
    }
    return false;
}

bool WaitForCount(BoardProcess& board, const std::string& what, size_t count) {
    return test::WaitFor(
        [&] {
            Drain(board);
            return Count(board.out(), what) >= count;
        },
        kPageDeadline);
}

bool Gone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

TEST(Supervisor, HomeStartsOnThePlatformsRequestAndTheStackBringsItBackAfterAnotherApplication) {
    BoardProcess board({VeltoApp(), "-s", "-u", kHomeURL}, Environment(false));
    ASSERT_TRUE(board.WaitForOutput("waiting for IPC to wake up app")) << board.out();
    ASSERT_TRUE(WaitForBoard());
    EXPECT_EQ(Count(board.out(), "Started child"), 0u);

    const std::string platformHome = std::string(kHomeURL) + "?from=platform";
    ASSERT_EQ(Verb({"home", platformHome}).status, 0);
    ASSERT_TRUE(board.WaitForOutput("Page[ZPN]:Load(1):" + platformHome + "\n", kPageDeadline))
        << board.out();
    ASSERT_TRUE(ShowsColour(board, kHomeColour));

    ASSERT_TRUE(PressUntil(board, "OK", [&] {
        return Count(board.out(), "Page[ZPN]:Load(1):file:///tmp/pages/web.html\n") == 1;
    })) << board.out();
    // The outbox came onto the stack in reverse: home below the web application.
    const size_t web = board.out().find("Got command: ");
    ASSERT_NE(web, std::string::npos);
    EXPECT_LT(board.out().find("'home'", web), board.out().find("'web'", web));
    ASSERT_TRUE(ShowsColour(board, kWebColour));

    ASSERT_TRUE(PressUntil(board, "x", [&] {
        return Count(board.out(), "Page[ZPN]:Load(1):" + platformHome + "\n") == 2;
    })) << board.out();
    ASSERT_TRUE(ShowsColour(board, kHomeColour));
    EXPECT_EQ(Children(board.out()).size(), 3u);

    board.Signal(SIGTERM);
    EXPECT_EQ(board.Wait(), 1) << board.out();
}

TEST(Supervisor, NativeApplicationsAndWidgetsRunOnThePlatformAndHomeFollows) {
    BoardProcess board({VeltoApp(), "-s", "-u", kHomeURL}, Environment(true));
    ASSERT_TRUE(board.WaitForOutput("Page[ZPN]:Load(1):file:///tmp/pages/home.html", kPageDeadline))
        << board.out();
    ASSERT_TRUE(WaitForBoard());
    ASSERT_TRUE(ShowsColour(board, kHomeColour));

    // A native application: the supervisor asks the platform and waits for it, then home runs again.
    ASSERT_TRUE(PressUntil(board, "1", [&] { return Count(board.out(), "ap is tvapp ui is \n") == 1; }))
        << board.out();
    ASSERT_TRUE(board.WaitForOutput("Wait for APM launch[30]\n")) << board.out();
    ASSERT_TRUE(WaitForCount(board, "Page[ZPN]:Load(1):file:///tmp/pages/home.html", 2)) << board.out();
    ASSERT_TRUE(ShowsColour(board, kHomeColour));

    // A widget: an application process of its own sends the platform its event and ends.
    ASSERT_TRUE(PressUntil(board, "2", [&] { return Count(board.out(), "ap is tvapp ui is input\n") == 1; }))
        << board.out();
    ASSERT_TRUE(WaitForCount(board, "Page[ZPN]:Load(1):file:///tmp/pages/home.html", 3)) << board.out();
    EXPECT_EQ(Children(board.out()).size(), 4u);

    board.Signal(SIGTERM);
    EXPECT_EQ(board.Wait(), 1) << board.out();
}

TEST(Supervisor, AKilledApplicationIsFollowedByTheNextAndLeavesNoProcessBehind) {
    BoardProcess board({VeltoApp(), "-s", "-u", kHomeURL}, Environment(true));
    ASSERT_TRUE(board.WaitForOutput("Page[ZPN]:Load(1):file:///tmp/pages/home.html", kPageDeadline))
        << board.out();
    ASSERT_TRUE(WaitForBoard());
    ASSERT_TRUE(ShowsColour(board, kHomeColour));
    const pid_t first = Children(board.out()).at(0);
    const pid_t session = getsid(first);
    ASSERT_GT(session, 0);

    ASSERT_EQ(kill(first, SIGKILL), 0);
    ASSERT_TRUE(WaitForCount(board, "Page[ZPN]:Load(1):file:///tmp/pages/home.html", 2)) << board.out();
    EXPECT_TRUE(Gone(first));
    ASSERT_TRUE(ShowsColour(board, kHomeColour));

    board.Signal(SIGTERM);
    EXPECT_EQ(board.Wait(), 1) << board.out();
    EXPECT_TRUE(test::WaitFor([&] { return SessionProcesses(session).empty(); }));
}

TEST(Supervisor, SigtermEndsEverythingAndRemovesThePipesEvenWithAFrozenApplication) {
    BoardProcess board({VeltoApp(), "-s", "-u", kHomeURL}, Environment(true));
    ASSERT_TRUE(board.WaitForOutput("Page[ZPN]:Load(1):file:///tmp/pages/home.html", kPageDeadline))
        << board.out();
    ASSERT_TRUE(WaitForBoard());
    ASSERT_TRUE(ShowsColour(board, kHomeColour));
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
}

}  // namespace
}  // namespace board_test
