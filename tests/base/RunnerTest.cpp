#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/VeltoMsgQueue.h"
#include "base/VeltoRunner.h"
#include "support/Wait.h"

namespace {

class Recorder {
public:
    void Add(const std::string& text) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back(text);
    }
    std::vector<std::string> Items() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_items;
};

TEST(RunnerTest, RunsWhatCameBeforeTheQuitAndDropsWhatCameAfter) {
    Recorder recorder;
    std::atomic<int> deleted{0};
    struct Late : VeltoTask {
        Late(Recorder& r, std::atomic<int>& d) : VeltoTask("late", [&r] { r.Add("late"); }), deleted(d) {}
        ~Late() override { ++deleted; }
        std::atomic<int>& deleted;
    };
    {
        VeltoRunner runner;
        runner.Run("runner");
        for (const char* name : {"one", "two", "three"}) {
            runner.PostTask(new VeltoTask("step", [&recorder, name] { recorder.Add(name); }));
        }
        runner.PostQuit();
        runner.PostTask(new Late(recorder, deleted));
        runner.WaitQuit();
        EXPECT_FALSE(runner.IsRunning());
    }
    EXPECT_EQ(recorder.Items(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(deleted.load(), 1);
}

TEST(MsgQueueTest, WaitsAsLongAsItsTimeoutSays) {
    VeltoMsgQueue queue;
    VeltoMsg* message = nullptr;
    EXPECT_FALSE(queue.PeakMessage(message, 0));
    EXPECT_EQ(message, nullptr);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.PeakMessage(message, 50));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

    std::thread poster([&] { queue.PostMessage(new VeltoTask("late", [] {})); });
    EXPECT_TRUE(queue.PeakMessage(message, -1));
    poster.join();
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->GetName(), "late");
    delete message;
}

TEST(MsgQueueTest, BreakEndsWaitsButStillHandsOutMessages) {
    VeltoMsgQueue queue;
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        VeltoMsg* message = nullptr;
        EXPECT_FALSE(queue.PeakMessage(message, -1));
        returned = true;
    });
    queue.Break();
    EXPECT_TRUE(test::WaitFor([&] { return returned.load(); }));
    waiter.join();

    queue.PostMessage(new VeltoTask("kept", [] {}));
    VeltoMsg* message = nullptr;
    EXPECT_TRUE(queue.PeakMessage(message, -1));
    delete message;

    queue.PostMessage(new VeltoTask("cleared", [] {}));
    EXPECT_TRUE(queue.Clear());
    EXPECT_FALSE(queue.HasMessage());
    EXPECT_FALSE(queue.PeakMessage(message, 20));  // unbroken again: this one waits
}

class TickingTimer : public VeltoTimer {
public:
    std::atomic<int> m_ticks{0};

protected:
    void OnMsgProcessed() override { ++m_ticks; }
};

TEST(TimerTest, TicksWithoutMessagesAndShutsDownWithinAnInterval) {
    TickingTimer timer;
    timer.SetInterval(10);
    timer.Run("timer");
    EXPECT_TRUE(test::WaitFor([&] { return timer.m_ticks.load() >= 3; }));
    timer.Shutdown();
    EXPECT_FALSE(timer.IsRunning());
}

TEST(RunnerTest, ShutdownOfAnIdlePlainRunnerDoesNotHang) {
    VeltoRunner runner;
    runner.Run();
    std::atomic<bool> ran{false};
    runner.PostTask(new VeltoTask("one", [&] { ran = true; }));
    EXPECT_TRUE(test::WaitFor([&] { return ran.load(); }));
    runner.Shutdown();
    EXPECT_FALSE(runner.IsRunning());
}

TEST(RunnerTest, KnowsItsOwnThreadFromAnyOther) {
    VeltoRunner runner;
    VeltoRunner other;
    runner.Run("runner");
    other.Run("other");
    std::atomic<int> answers{0};
    std::atomic<bool> own{false}, others{true};
    runner.PostTask(new VeltoTask("own", [&] {
        own = runner.OnRunnerThread();
        ++answers;
    }));
    other.PostTask(new VeltoTask("other", [&] {
        others = runner.OnRunnerThread();
        ++answers;
    }));
    ASSERT_TRUE(test::WaitFor([&] { return answers == 2; }));
    EXPECT_TRUE(own);
    EXPECT_FALSE(others);
    EXPECT_FALSE(runner.OnRunnerThread()) << "on the caller's thread";
    runner.PostQuit();
    runner.WaitQuit();
    other.PostQuit();
    other.WaitQuit();
}

}  // namespace
