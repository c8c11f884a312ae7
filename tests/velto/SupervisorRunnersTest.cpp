// What the supervisor makes of the lines of its stack. The fixed paths live in a /tmp of the test's own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include "BoardHarness.h"
#include "app/APMApp.h"
#include "base/CommandLine.h"
#include "velto/StringStack.h"
#include "velto/VeltoAPMApp.h"
#include "velto/VeltoSVC.h"
#include "velto/VeltoSVCAppAPMHotKey.h"
#include "velto/VeltoSVCAppChild.h"

namespace {

[[maybe_unused]] const bool kPrivateTmp = (board_test::EnterPrivateTmp(), true);

class TestSupervisor : public VeltoSVC {
public:
    TestSupervisor() {
        std::vector<std::string> arguments = {"/opt/velto/veltoapp", "-s", "--dfb:no-vt", "-u", "http://h/"};
        std::vector<char*> argv;
        argv.reserve(arguments.size());
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        ParseCommandLine(int(argv.size()), argv.data());
    }
};

void Stack(const std::vector<std::string>& lines) {
    StringStack stack(kCommandFile);
    stack.clear();
    for (const std::string& line : lines) {
        stack.push(line);
    }
}

TEST(SupervisorRunners, AnEmptyStackOrABadLineMakesTheHomeWrapperAndTheBadLineGoes) {
    TestSupervisor supervisor;
    const std::string home = supervisor.GetHomeCommandLine("home", "http://h/");
    std::vector<std::string> decoded;
    ASSERT_TRUE(DecodeCommandLine(home, decoded));
    EXPECT_EQ(decoded, (std::vector<std::string>{"/opt/velto/veltoapp", "--dfb:no-vt", "-t", "home", "-u",
                                                 "http://h/"}));

    const std::string kept = EncodeCommandLine({"/opt/velto/veltoapp", "-t", "web"});
    Stack({kept, "'/opt/velto/veltoapp' '-t"});
    {
        std::unique_ptr<DFBAppBase> runner = supervisor.GetNextApp();
        auto* wrapper = dynamic_cast<VeltoSVCAppAPMHotKey*>(runner.get());
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(wrapper->GetCommandLine(), home);
        EXPECT_EQ(StringStack(kCommandFile).size(), 1u);
    }
    // The wrapper's end puts its home line above the lines that lay below the bad one.
    StringStack stack(kCommandFile);
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack.pop(), home);
    EXPECT_EQ(stack.pop(), kept);
}

TEST(SupervisorRunners, NativeLinesRunOnThePlatformAndOthersAsChildrenOfThisProgram) {
    TestSupervisor supervisor;
    Stack({EncodeCommandLine({"v", "-t", "csp", "-u", "tv:input"})});
    EXPECT_NE(dynamic_cast<APMWidget*>(supervisor.GetNextApp().get()), nullptr);
    Stack({EncodeCommandLine({"v", "-t", "csp", "-u", "tv"})});
    EXPECT_NE(dynamic_cast<VeltoAPMApp*>(supervisor.GetNextApp().get()), nullptr);

    Stack({EncodeCommandLine({"anything", "-t", "web", "-u", "http://a b/"})});
    std::unique_ptr<DFBAppBase> runner = supervisor.GetNextApp();
    auto* child = dynamic_cast<VeltoSVCAppChild*>(runner.get());
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->IsChildProcess());
    EXPECT_EQ(child->GetPid(), -1);
    // The program itself, not the path its link shows: that one is gone once an update replaced the file.
    EXPECT_EQ(supervisor.GetExecPath(), "/proc/self/exe");
    EXPECT_TRUE(StringStack(kCommandFile).empty());
}

// A child is always an application on the supervisor's display, whatever a line of the stack says.
TEST(SupervisorRunners, AChildNeverGetsTheSupervisorOptionOrALinesOwnDirectFBOptions) {
    TestSupervisor supervisor;
    Stack({EncodeCommandLine({"anything", "-t", "web", "-u", "-s"}),
           EncodeCommandLine({"-s", "--dfb:system=elsewhere", "-t", "web", "-s", "yes", "-u", "http://a/"})});
    const std::vector<std::vector<std::string>> expected = {
        {"/opt/velto/veltoapp", "--dfb:no-vt", "-t", "web", "-u", "http://a/"},
        {"anything", "--dfb:no-vt", "-t", "web", "-u"},
    };
    for (const std::vector<std::string>& arguments : expected) {
        std::unique_ptr<DFBAppBase> runner = supervisor.GetNextApp();
        auto* child = dynamic_cast<VeltoSVCAppChild*>(runner.get());
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetArguments(), arguments);
    }
}

// A child whose program can't run ends at once; the supervisor counts it before it starts the next one.
TEST(SupervisorRunners, AChildThatCannotRunItsProgramMakesTheNextStartWait) {
    TestSupervisor supervisor;
    VeltoSVCAppChild child(&supervisor, "App", "/nonexistent/veltoapp", {"veltoapp", "-t", "web"});
    ASSERT_TRUE(child.Start());
    siginfo_t info{};
    // Waits for the end without reaping: the runner reaps it itself.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child.GetPid()), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(info.si_status, ProcHelper::kExecFailedStatus);
    EXPECT_TRUE(child.OnChildSignal(SIGCHLD));
    EXPECT_EQ(child.GetPid(), -1);
    EXPECT_EQ(supervisor.Backoff().OnChildEnded(RestartBackoff::Duration(0), true),
              RestartBackoff::kFirstWait * 2);
}

}  // namespace
