// The rules that read and rewrite command lines and the memory figures, as tables of cases.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "base/CommandLine.h"
#include "velto/AppCommandLine.h"
#include "velto/RestartBackoff.h"
#include "velto/SystemMemory.h"
#include "velto/VeltoApp.h"
#include "velto/VeltoSVC.h"
#include "velto/VeltoSVCAppAPMHotKey.h"

namespace {

std::vector<std::string> Decoded(const std::string& line) {
    std::vector<std::string> arguments;
    EXPECT_TRUE(DecodeCommandLine(line, arguments)) << line;
    return arguments;
}

TEST(HomeUrl, TheUrlBecomesTheValueOfUAsOneArgument) {
    struct Case {
        std::vector<std::string> line;
        std::string url;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // An http or file URL is replaced; spaces and quotes survive as one argument.
        {{"/bin/v", "-t", "home", "-u", "http://old/"},
         "http://new/a b'c",
         {"/bin/v", "-t", "home", "-u", "http://new/a b'c"}},
        {{"/bin/v", "-u", "file:///r/lan/home.html"},
         "file:///my dir/home.html",
         {"/bin/v", "-u", "file:///my dir/home.html"}},
        // Any other value stays, after the new URL.
        {{"/bin/v", "-u", "lan/x.html", "-t", "home"},
         "http://h/",
         {"/bin/v", "-u", "http://h/", "lan/x.html", "-t", "home"}},
        // A line without -u gets the pair at its end.
        {{"/my path/v", "-t", "home"}, "http://h/?a=1", {"/my path/v", "-t", "home", "-u", "http://h/?a=1"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decoded(ReplaceHomeUrlInLine(EncodeCommandLine(c.line), c.url)), c.expected) << c.url;
    }
    EXPECT_EQ(ReplaceHomeUrlInLine("'/bin/v' '-u", "http://h/"), "'/bin/v' '-u");
}

TEST(ChildLine, DropsTheSupervisorOptionAndTakesTheSupervisorsDirectFBArgument) {
    struct Case {
        std::vector<std::string> line;
        std::string dfb;
        std::vector<std::string> argv;
    };
    const Case cases[] = {
        {{"/bin/v", "-t", "web", "-u", "http://a/"}, "", {"/bin/v", "-t", "web", "-u", "http://a/"}},
        {{"/bin/v", "--dfb:no-vt", "-t", "home"}, "--dfb:no-vt", {"/bin/v", "--dfb:no-vt", "-t", "home"}},
        // "-s" goes with the value the option parser would give it, and only that.
        {{"/bin/v", "-t", "web", "-u", "-s"}, "", {"/bin/v", "-t", "web", "-u"}},
        {{"/bin/v", "-s", "x", "-t", "web"}, "", {"/bin/v", "-t", "web"}},
        {{"/bin/v", "-s", "-t", "web"}, "", {"/bin/v", "-t", "web"}},
        {{"/bin/v", "-sx", "-t", "web"}, "", {"/bin/v", "-sx", "-t", "web"}},
        // A line's own DirectFB options never reach the child; the supervisor's stands after argv[0].
        {{"/bin/v", "-t", "web", "--dfb:module-dir=/x", "--dfb:system=y"},
         "--dfb:quiet",
         {"/bin/v", "--dfb:quiet", "-t", "web"}},
        {{"/bin/v", "-u", "--dfb:system=y"}, "", {"/bin/v", "-u"}},
        // An argv[0] that reads as an option is one, and the program takes its place.
        {{"-s", "-t", "web"}, "", {"/prog", "-t", "web"}},
        {{"--dfb:system=y", "-t", "web"}, "--dfb:quiet", {"/prog", "--dfb:quiet", "-t", "web"}},
        {{}, "", {"/prog"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChildArguments(c.line, "/prog", c.dfb), c.argv) << EncodeCommandLine(c.line);
    }
}

TEST(RestartBackoff, FailuresInARowWaitLongerUpToABoundAndAnOrderlyEndOrALongRunResets) {
    using ms = std::chrono::milliseconds;
    RestartBackoff backoff;
    struct Step {
        ms ran;
        bool failed;
        ms wait;
    };
    // An application that opens the next one ends in a few hundred milliseconds, in order: no wait.
    const Step steps[] = {
        {ms(60000), false, ms(0)}, {ms(300), false, ms(0)},   {ms(5), true, ms(100)},
        {ms(5), true, ms(200)},    {ms(3000), true, ms(400)}, {ms(300), false, ms(0)},
        {ms(5), true, ms(100)},    {ms(6000), true, ms(0)},   {ms(5), true, ms(100)},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(backoff.OnChildEnded(step.ran, step.failed), step.wait) << step.ran.count();
    }
    for (int i = 0; i < 40; ++i) {
        backoff.OnChildEnded(ms(0), true);
    }
    EXPECT_EQ(backoff.OnChildEnded(ms(0), true), RestartBackoff::kLongestWait);
    EXPECT_EQ(backoff.OnChildEnded(RestartBackoff::kRanAWhile, false), ms(0));
}

TEST(WidgetArgs, TheSupervisorRunsOnlyNativeLinesOnThePlatform) {
    struct Case {
        std::vector<std::string> arguments;
        bool answer;
        std::string ap;
        std::string ui;
    };
    const Case cases[] = {
        {{"v", "-t", "csp", "-u", "tv:input"}, true, "tv", "input"},
        {{"v", "-t", "csp", "-u", "tv|input"}, true, "tv", "input"},
        {{"v", "-u", "first", "-t", "csp", "-u", "media"}, true, "media", ""},
        {{"v", "-t", "csp"}, true, "", ""},
        {{"v", "-t", "csp", "-u", ":input"}, false, "", "input"},
        {{"v", "-t", "sys", "-u", "tv:input"}, false, "", ""},
        {{"v", "-t", "home", "-u", "csp"}, false, "", ""},
    };
    for (const Case& c : cases) {
        std::string ap;
        std::string ui;
        EXPECT_EQ(VeltoSVC::ParseWidgetArg(c.arguments, ap, ui), c.answer) << c.arguments.back();
        if (c.answer || !c.ui.empty()) {
            EXPECT_EQ(ap, c.ap);
            EXPECT_EQ(ui, c.ui);
        }
    }
}

TEST(WidgetArgs, TheApplicationSplitsItsUrlAtTheFirstSeparator) {
    struct Case {
        const char* arg;
        bool answer;
        const char* ap;
        const char* ui;
    };
    constexpr Case cases[] = {
        {"ap", true, "ap", ""},
        {"ap:ui|x", true, "ap", "ui|x"},
        {"ap|ui:x", true, "ap|ui", "x"},
        {"|ui", false, "", "ui"},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string ap;
        std::string ui;
        EXPECT_EQ(VeltoApp::ParseWidgetArg(c.arg, ap, ui), c.answer) << c.arg;
        EXPECT_EQ(ap, c.ap) << c.arg;
        EXPECT_EQ(ui, c.ui) << c.arg;
    }
}

TEST(LowMemory, TheStatusChangesOnlyOutsideTheBandAboveTheLimit) {
    struct Case {
        bool before;
        uint64_t memFree;
        uint64_t cached;
        bool after;
    };
    constexpr uint32_t kLimit = 17408;
    constexpr Case cases[] = {
        {false, 15000, 0, true},    {true, 18000, 0, true},    {false, 18000, 0, false},
        {true, 14000, 6000, false}, {true, 2500, 17500, true}, {false, 2500, 17500, false},
    };
    for (const Case& c : cases) {
        MemInfo info;
        info.free = c.memFree;
        info.cached = c.cached;
        EXPECT_EQ(NextLowMemoryStatus(c.before, info, kLimit), c.after) << c.memFree << "+" << c.cached;
    }
}

TEST(LowMemory, ReadsTheFiguresOfTheMeminfoFile) {
    const std::string path = testing::TempDir() + "meminfo-" + std::to_string(getpid());
    std::ofstream(path) << "MemTotal:       1000 kB\nMemFree:         200 kB\nMemAvailable:    900 kB\n"
                           "Buffers:          30 kB\nCached:          400 kB\nSwapCached:        5 kB\n";
    MemInfo info;
    ASSERT_TRUE(ReadMemInfo(info, path));
    EXPECT_EQ(info.total, 1000u);
    EXPECT_EQ(info.free, 200u);
    EXPECT_EQ(info.buffers, 30u);
    EXPECT_EQ(info.cached, 400u);
    EXPECT_EQ(info.swapCached, 5u);
    std::filesystem::remove(path);
    EXPECT_FALSE(ReadMemInfo(info, path));
}

}  // namespace
