#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "base/DebugModule.h"
#include "base/GMainTask.h"
#include "base/Log.h"
#include "base/LogConfig.h"
#include "support/Wait.h"

VELTO_LOG_MODULE("logtest");

namespace {

struct LevelsCase {
    const char* value;
    int32_t defaultLevel;
    std::map<std::string, int32_t> levels;  // tags looked up afterwards
    const char* output;                     // a line that must be printed
};

const LevelsCase kLevelsCases[] = {
    {nullptr, 0, {{"gloop", 0}}, "Parse environment[VELTO_DEBUG]:\"(null)\"\nDefault[]:0\n"},
    {"gloop=2;*:1,msgque=x",
     1,
     {{"gloop", 2}, {"msgque", 1}, {"other", 1}},
     "Find module level failed from expression: msgque=x\nModule[*]:1\nModule[gloop]:2\nDefault[]:1\n"},
    {"gloop", 0, {{"gloop", 0}}, "Find module failed from expression: gloop\n"},
    {"gloop=1=2", 0, {{"gloop", 0}}, "Find module failed from expression: gloop=1=2\n"},
    {"gloop==2", 0, {{"gloop", 2}}, "Find module[gloop]:2\n"},
    {"gloop=2 ", 0, {{"gloop", 0}}, "Find module level failed from expression: gloop=2 \n"},
    {"gloop=0x3", 0, {{"gloop", 0}}, "Find module level failed from expression: gloop=0x3\n"},
    {"gloop= 3,msgque=+4", 0, {{"gloop", 3}, {"msgque", 4}}, "Find module[msgque]:4\n"},
    {"*=-2", -2, {{"anything", -2}}, "Default[]:-2\n"},
};

TEST(LogConfigTest, ParsesLevelsAndReportsBadItems) {
    for (const LevelsCase& c : kLevelsCases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        testing::internal::CaptureStdout();
        LogConfig::Instance().ParseLevels(c.value);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find(c.output), std::string::npos) << output;
        EXPECT_EQ(LogConfig::Instance().DefaultLevel(), c.defaultLevel);
        for (const auto& [tag, level] : c.levels) {
            EXPECT_EQ(LogConfig::Instance().LevelOf(tag.c_str()), level) << tag;
        }
    }
    LogConfig::Instance().ParseLevels(nullptr);
}

int g_evaluations = 0;
int Evaluate() {
    return ++g_evaluations;
}

TEST(LogModuleTest, StatementsBelowTheLevelEvaluateNoArgument) {
    ASSERT_EQ(VeltoLogModule().GetLevel(), 0);
    testing::internal::CaptureStdout();
    VLOG_DBG("%d\n", Evaluate());
    VLOG_LOG("%d\n", Evaluate());
    EXPECT_EQ(g_evaluations, 0);
    VLOG_ERR("%d\n", Evaluate());
    VLOG_OUT("%d\n", Evaluate());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_evaluations, 2);
}

TEST(LogModuleTest, WritesTheLinePrefixWithLevelSourceAndFunction) {
    testing::internal::CaptureStdout();
    VLOG_ERR("value %d\n", 42);
    const std::string line = testing::internal::GetCapturedStdout();
    const std::regex format(
        R"(\[\d{9}:\d{9}\]-\[logtest\]\[ERR\]-\[tests/base/LogTest \+\d{4} TestBody\]::value 42\n)");
    EXPECT_TRUE(std::regex_match(line, format)) << line;
}

TEST(LogModuleTest, SetLevelKeepsTheLevelOutsideItsRange) {
    LogModule module("range");
    testing::internal::CaptureStdout();
    module.SetLevel(3);
    module.SetLevel(5);
    module.SetLevel(-2);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(module.GetLevel(), 3);
    EXPECT_EQ(output, "set log level is [5],out of range\nset log level is [-2],out of range\n");
    module.SetLevel(-1);
    EXPECT_TRUE(module.IsEnabled(LogLevel::Out));
    EXPECT_FALSE(module.IsEnabled(LogLevel::Err));
}

TEST(LogRegistryTest, EveryModuleOfATagTakesItsLevelAndOneThatIsGoneIsForgotten) {
    LogModule first("shared");
    LogModule second("shared");
    {
        LogModule gone("shared");
        LogRegistry::Instance().Add("shared", gone);  // a second entry of the same module changes nothing
    }
    EXPECT_TRUE(LogRegistry::Instance().SetLevel("shared", 3));
    EXPECT_EQ(first.GetLevel(), 3);
    EXPECT_EQ(second.GetLevel(), 3);
    EXPECT_FALSE(LogRegistry::Instance().SetLevel("Shared", 3));
    EXPECT_FALSE(LogRegistry::Instance().SetLevel("nobody", 3));
    { LogModule alone("alone"); }
    EXPECT_FALSE(LogRegistry::Instance().SetLevel("alone", 3));
}

// Text from outside (a tag, a URL, a file's content) reaches log lines as it comes: it must not start lines
// of its own there.
TEST(LogModuleTest, ControlCharactersOfAMessageAreEscapedButItsFinalLineBreak) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"gloop\n[000000001:000000001]-[vltsvc][OUT]-[forged]::x",
         "gloop\\n[000000001:000000001]-[vltsvc][OUT]-[forged]::x"},
        {"a\rb\x1b[2Jc\x7f", "a\\rb\\x1b[2Jc\\x7f"},
        {"tab\tstays", "tab\tstays"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        VLOG_OUT("Set [%s] %d\n", c.text, 2);
        const std::string line = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        const std::string end = std::string("::Set [") + c.shown + "] 2\n";
        ASSERT_GE(line.size(), end.size()) << line;
        EXPECT_EQ(line.substr(line.size() - end.size()), end);
    }
    testing::internal::CaptureStdout();
    VLOG_OUT("%s", "no line break");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("::no line break"), std::string::npos);
}

TEST(LogSinkTest, TwoProcessesAppendWholeLinesToOneFile) {
    const std::string dir = testing::TempDir() + "/logsink" + std::to_string(getpid());
    ASSERT_EQ(system(("rm -rf " + dir + " && mkdir -p " + dir).c_str()), 0);
    const std::string file = dir + "/velto.log";
    const std::string start = dir + "/start";
    {
        std::ofstream stale(file);
        stale << "left from an earlier run\n";
    }
    constexpr int kLines = 3000;
    pid_t writers[2];
    for (int i = 0; i < 2; ++i) {
        writers[i] = fork();
        if (writers[i] == 0) {
            setenv("VELTO_DEBUG_FILE", file.c_str(), 1);
            const std::string name = i == 0 ? "alpha" : "beta";
            const std::string ready = dir + "/ready." + name;
            execl(LOG_WRITER, LOG_WRITER, name.c_str(), std::to_string(kLines).c_str(), start.c_str(),
                  ready.c_str(), nullptr);
            _exit(127);
        }
    }
    // Each writer truncates the file when it opens it: start them once both have.
    ASSERT_TRUE(test::WaitFor([&] {
        return access((dir + "/ready.alpha").c_str(), F_OK) == 0 &&
               access((dir + "/ready.beta").c_str(), F_OK) == 0;
    }));
    std::ofstream(start).put('\n');
    for (pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::ifstream in(file);
    const std::regex whole(
        R"(\[\d{9}:\d{9}\]-\[writer\]\[ERR\]-\[tests/base/LogWriter \+\d{4} main\]::(alpha|beta) line (\d{6}) with some padding to make the line long enough to matter)");
    std::set<std::string> seen;
    std::string line;
    while (std::getline(in, line)) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
        seen.insert(match[1].str() + match[2].str());
    }
    EXPECT_EQ(seen.size(), 2u * kLines);
}

// What a failed assertion leaves behind it: the expression, then a backtrace of at least one frame.
constexpr char kAssertionReport[] =
    "ASSERTION FAILED!:1 \\+ 1 == 3\n.*backtrace [1-9][0-9]* addresses\n"
    "---------- back trace ----------\n\tfunction\\[0\\]::.*---------- done";

// Both loggers write to standard output; the death test reads standard error.
void OutputToStandardError() {
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

TEST(LogAssertTest, BothLoggersReportTheExpressionAndABacktraceThenCrashWhenAsked) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("VELTO_ASSERION_CRASH", "", 1);
            OutputToStandardError();
            VT_ASSERT(1 + 1 == 3);
        },
        testing::KilledBySignal(SIGSEGV), kAssertionReport);
    EXPECT_EXIT(
        {
            setenv("VELTO_ASSERION_CRASH", "", 1);
            OutputToStandardError();
            const DebugModule module("storage", "VELTO_TEST_DEBUG");
            VT_DEBUG_ASSERT(module, 1 + 1 == 3);
        },
        testing::KilledBySignal(SIGSEGV), kAssertionReport);
}

void EnterTheMainLoop() {
    VT_ASSERT_ON_MAIN_LOOP();
}

// The main loop's entry points tell another thread by an assertion; the loop's own thread passes.
TEST(LogAssertTest, AMainLoopEntryCalledFromAnotherThreadIsAnAssertion) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("VELTO_ASSERION_CRASH", "", 1);
            OutputToStandardError();
            GMainTask::Instance();  // this thread's loop
            EnterTheMainLoop();
            fputs("passed on the loop's thread\n", stderr);
            std::thread(EnterTheMainLoop).join();
            exit(0);
        },
        testing::KilledBySignal(SIGSEGV),
        "passed on the loop's thread\n.*ASSERTION FAILED!:GMainTask::Instance\\(\\).IsOwnerThread\\(\\)");
}

struct DebugCase {
    const char* value;
    int32_t level;
};

TEST(DebugModuleTest, TakesOneDigitAfterTheNameOrTheStar) {
    const DebugCase cases[] = {
        {nullptr, 0}, {"storage=2", 2},     {"storage=12", 1}, {"xstorage=3", 3},
        {"*=3", 3},   {"storage=x,*=4", 4}, {"storage", 0},    {"gloop=2,storage=5", 5},
    };
    for (const DebugCase& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) {
            setenv("VELTO_TEST_DEBUG", c.value, 1);
        } else {
            unsetenv("VELTO_TEST_DEBUG");
        }
        testing::internal::CaptureStdout();
        const DebugModule module("storage", "VELTO_TEST_DEBUG");
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(module.GetLevel(), c.level);
    }
}

}  // namespace
