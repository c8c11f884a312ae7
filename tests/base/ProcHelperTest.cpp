#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "base/ProcHelper.h"
#include "support/Wait.h"

namespace {

class TestProcess : public ProcHelper {
public:
    TestProcess() : ProcHelper("TestProc") {}
    ~TestProcess() override { RemoveSignalHandler(); }

    std::atomic<int> m_lastSignal{0};
    std::atomic<bool> m_onHandlerThread{false};
    std::atomic<int> m_quits{0};
    std::thread::id m_mainThread = std::this_thread::get_id();

protected:
    void GetSignals(std::vector<int>& signals) override {
        signals.push_back(SIGUSR1);
        signals.push_back(SIGUSR2);
    }
    void OnSignal(int signal) override {
        m_onHandlerThread = std::this_thread::get_id() != m_mainThread;
        m_lastSignal = signal;
        if (signal == SIGUSR2) {
            SignalQuitThread();
        }
    }
    void OnQuit() override { ++m_quits; }
};

TEST(ProcHelperTest, HandsSignalsToAnOrdinaryThreadAndQuitsOnce) {
    TestProcess process;
    process.InstallSignalHandler();

    raise(SIGUSR2);  // no quit thread yet: no effect
    ASSERT_TRUE(test::WaitFor([&] { return process.m_lastSignal.load() == SIGUSR2; }));
    EXPECT_TRUE(process.m_onHandlerThread.load());
    EXPECT_EQ(process.m_quits.load(), 0);

    raise(SIGUSR1);
    ASSERT_TRUE(test::WaitFor([&] { return process.m_lastSignal.load() == SIGUSR1; }));

    process.CreateQuitThread();
    raise(SIGUSR2);
    raise(SIGUSR2);
    EXPECT_TRUE(test::WaitFor([&] { return process.m_quits.load() == 1; }));
    process.RemoveSignalHandler();
}

TEST(ProcHelperTest, AQuitThreadDestroyedBeforeARequestEndsWithoutCallingItsClient) {
    TestProcess process;
    process.CreateQuitThread();
    process.CreateQuitThread();  // replaces the first, which ends quietly
    EXPECT_EQ(process.m_quits.load(), 0);
}

// A quit request still being handled when the manager goes: its handler ends on a whole manager.
TEST(ProcHelperTest, AQuitInProgressEndsBeforeTheManagerIsTakenDown) {
    struct SlowQuit : ProcHelper {
        explicit SlowQuit(int* seen) : ProcHelper("SlowQuit"), quitsSeen(seen) {}
        ~SlowQuit() override {
            destroying = true;
            StopQuitThread();
            *quitsSeen = quits.load();
        }
        void OnQuit() override {
            entered = true;
            test::WaitFor([this] { return destroying.load(); });
            ++quits;
        }
        int* quitsSeen;
        std::atomic<bool> entered{false}, destroying{false};
        std::atomic<int> quits{0};
    };
    int seen = -1;
    auto process = std::make_unique<SlowQuit>(&seen);
    process->CreateQuitThread();
    process->SignalQuitThread();
    ASSERT_TRUE(test::WaitFor([&] { return process->entered.load(); }));
    process.reset();
    EXPECT_EQ(seen, 1) << "the handler had finished before the manager's members went";
}

// A quit signal can come before the loop, and so the quit thread, has started: it is not lost.
TEST(ProcHelperTest, AQuitBeforeTheQuitThreadIsHandledOnceItStarts) {
    TestProcess process;
    process.SignalQuitThread();
    process.CreateQuitThread();
    ASSERT_TRUE(test::WaitFor([&] { return process.m_quits.load() == 1; }));
}

// The signal relay asks for a quit while the main thread makes and ends quit threads.
TEST(ProcHelperTest, QuitRequestsFromAnotherThreadMeetAWholeQuitThreadOrNone) {
    TestProcess process;
    std::atomic<bool> done{false};
    std::thread relay([&] {
        while (!done) {
            process.SignalQuitThread();
        }
    });
    for (int i = 0; i < 200; ++i) {
        process.CreateQuitThread();
        process.StopQuitThread();
    }
    done = true;
    relay.join();
    process.StopQuitThread();
    const int handled = process.m_quits.load();
    process.SignalQuitThread();
    process.CreateQuitThread();
    ASSERT_TRUE(test::WaitFor([&] { return process.m_quits.load() == handled + 1; }));
}

TEST(ProcHelperTest, ExecuteStartsTheProgramWithItsArguments) {
    TestProcess process;
    struct Case {
        const char* path;
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
        {"/bin/sh", {"sh", "-c", "exit 7"}, 7},
        {"/nonexistent/program", {"program"}, 127},
    };
    for (const Case& c : cases) {
        const pid_t child = process.Execute(c.path, c.arguments);
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.path;
    }
}

// An update replaces the program's file by a rename; the running program must still be able to start
// itself. This test runs a copy of its own program, which replaces its file and then starts itself again.
TEST(ProcHelperTest, AProgramStartsItselfAgainAfterItsFileWasReplaced) {
    if (test::Emulated()) {
        GTEST_SKIP() << "the emulator runs whatever file now lies at the program's path for /proc/self/exe";
    }
    constexpr char kInCopy[] = "PROC_HELPER_TEST_COPY";
    if (const char* dir = getenv(kInCopy)) {
        const std::string self = std::string(dir) + "/program";
        const std::string update = std::string(dir) + "/update";
        std::ofstream(update) << "#!/bin/sh\nexit 9\n";
        ASSERT_EQ(rename(update.c_str(), self.c_str()), 0);
        unsetenv(kInCopy);
        TestProcess process;
        const std::string path = OwnProgramPath("program");
        EXPECT_EQ(path, "/proc/self/exe") << "the file no longer holds this program";
        const pid_t child = process.Execute(path, {"program", "--gtest_list_tests"});
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path << " " << status;
        return;
    }
    char pattern[] = "/tmp/prochelper.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string copy = dir + "/program";
    std::filesystem::copy_file("/proc/self/exe", copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    const pid_t runner = fork();
    ASSERT_GE(runner, 0);
    if (runner == 0) {
        setenv(kInCopy, dir.c_str(), 1);
        execl(copy.c_str(), copy.c_str(),
              "--gtest_filter=ProcHelperTest.AProgramStartsItselfAgainAfterItsFileWasReplaced", nullptr);
        _exit(126);
    }
    int status = 0;
    ASSERT_EQ(waitpid(runner, &status, 0), runner);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::filesystem::remove_all(dir);
}

}  // namespace
