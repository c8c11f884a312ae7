// What the supervisor makes of the lines of its stack and of the records it receives. The fixed paths live in
// a /tmp of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "BoardHarness.h"
#include "app/APMApp.h"
#include "base/CommandLine.h"
#include "base/IPCEvent.h"
#include "base/IPCPipe.h"
#include "base/PosixHandles.h"
#include "device/APMAgent.h"
#include "support/Wait.h"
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
    // A signal reaches the supervisor on a thread of its own: it must not meet the supervisor half
    // destroyed, which a class derived from it would otherwise be while ~VeltoSVC removes the handler.
    ~TestSupervisor() override { RemoveSignalHandler(); }
};

void Stack(const std::vector<std::string>& lines) {
    StringStack stack(kCommandFile);
    stack.clear();
    for (const std::string& line : lines) {
        stack.push(line);
    }
}

// The reading end of one of the system's pipes, read by the test: a sender writes each record whole before it
// returns.
class PipeReader {
public:
    explicit PipeReader(const char* path) : m_fifo(path), m_fd(open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC)) {
        EXPECT_TRUE(m_fd.IsValid());
    }
    std::vector<IPCEvent> Read() {
        std::vector<IPCEvent> records;
        IPCEvent event{};
        while (read(m_fd.Get(), &event, sizeof(event)) == ssize_t(sizeof(event))) {
            records.push_back(event);
        }
        return records;
    }

private:
    IPCFifo m_fifo;
    UniqueFd m_fd;
};

TEST(SupervisorRecords, EndsTheApplicationIgnoresKeysAndLevelsAndHandsOtherControlsToTheAgent) {
    struct Case {
        const char* what;
        IPCEvent record;
        bool handled;
        bool quitsTheApplication;
    };
    const Case cases[] = {
        {"end the application", MakeIPCEvent(int32_t(IPCType::Control), int32_t(IPCControl::EndApplication)),
         true, true},
        {"a key", MakeIPCEvent(int32_t(IPCType::Key), 0xF00D), false, false},
        {"a log level", MakeIPCEvent(int32_t(IPCType::LogLevel), 4, "gloop"), false, false},
        {"an unknown control", MakeIPCEvent(int32_t(IPCType::Control), 77), false, false},
        {"the platform's home request",
         MakeIPCEvent(int32_t(IPCType::Control), int32_t(IPCControl::HomeRequest), "http://home/"), true,
         false},
        {"a key that looks like a home request",
         MakeIPCEvent(int32_t(IPCType::Key), int32_t(IPCControl::HomeRequest), "http://key/"), false, false},
    };
    TestSupervisor supervisor;
    PipeReader pipe(kAppInputPipe);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(supervisor.OnIPCEvent(c.record), c.handled);
        const std::vector<IPCEvent> records = pipe.Read();
        if (c.quitsTheApplication) {
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].type, int32_t(IPCType::Control));
            EXPECT_EQ(records[0].data, int32_t(IPCControl::Quit));
            EXPECT_EQ(records[0].Text(), "");
        } else {
            EXPECT_TRUE(records.empty());
        }
    }
    // The home request reached the agent; the key with the same number after it changed nothing there.
    std::string url;
    ASSERT_TRUE(APMAgent::Instance().GetHomeURL(url));
    EXPECT_EQ(url, "http://home/");
}

// The supervisor's first home wrapper has no screen to hand back to the platform; every later one does.
// The first is the first of the process's life, so the check runs in a fresh process.
void CheckFocusReleases() {
    TestSupervisor supervisor;
    PipeReader platform(kApmInputPipe);
    const auto releases = [&] {
        int count = 0;
        for (const IPCEvent& record : platform.Read()) {
            count +=
                record.type == int32_t(IPCType::Control) && record.data == int32_t(IPCControl::ReleaseFocus);
        }
        return count;
    };
    const std::string home = supervisor.GetHomeCommandLine("home", "http://h/");
    int seen[3] = {};
    for (int& count : seen) {
        VeltoSVCAppAPMHotKey wrapper(&supervisor, home);
        wrapper.MarkKilled();  // its end saves no line
        wrapper.Start();
        count = releases();
    }
    if (seen[0] != 0 || seen[1] != 1 || seen[2] != 1) {
        fprintf(stderr, "focus released %d, %d, %d times\n", seen[0], seen[1], seen[2]);
        _exit(1);
    }
    _exit(0);
}

TEST(SupervisorRunners, OnlyTheFirstHomeWrapperKeepsTheFocusItNeverHad) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckFocusReleases(), testing::ExitedWithCode(0), "");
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
    // The program's own file, which it still is: the child keeps the program's name. An emulator answers a
    // stat of /proc/self/exe with its own file, and the program is then started again from /proc/self/exe.
    if (!test::Emulated()) {
        EXPECT_EQ(supervisor.GetExecPath(), std::filesystem::read_symlink("/proc/self/exe").string());
    }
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

// The platform ends the application while the child's pipe is full and the child reads nothing: the quit
// can't be delivered, and the supervisor ends the child itself.
TEST(SupervisorRunners, ThePlatformsEndOfTheApplicationEndsAChildWhosePipeIsFull) {
    TestSupervisor supervisor;
    unlink(kAppInputPipe);
    const std::string script = std::string("mkfifo ") + kAppInputPipe + " && exec 3<>" + kAppInputPipe +
                               " && trap 'exit 0' INT && while :; do sleep 0.05; done";
    VeltoSVCAppChild child(&supervisor, "App", "/bin/sh", {"sh", "-c", script});
    ASSERT_TRUE(child.Start());
    const pid_t pid = child.GetPid();
    int fd = -1;  // opens once the child holds the pipe's reading end
    ASSERT_TRUE(test::SpinLoopUntil([&] { return (fd = open(kAppInputPipe, O_WRONLY | O_NONBLOCK)) >= 0; }));
    const IPCEvent key = MakeIPCEvent(int32_t(IPCType::Key), 0xF00D);
    while (write(fd, &key, sizeof(key)) == static_cast<ssize_t>(sizeof(key))) {
    }
    ASSERT_EQ(errno, EAGAIN);
    child.EndApplication();
    ASSERT_TRUE(test::SpinLoopUntil([&] { return child.GetPid() == -1; }, std::chrono::seconds(20)));
    EXPECT_EQ(kill(pid, 0), -1) << "the child was reaped";
    close(fd);
    unlink(kAppInputPipe);
}

}  // namespace
