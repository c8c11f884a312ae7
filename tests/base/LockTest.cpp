#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/Lock.h"
#include "base/VeltoThread.h"
#include "support/Wait.h"

namespace {

TEST(MakeDeadlineTest, CarriesNanosecondsIntoSeconds) {
    struct Case {
        timespec now;
        int ms;
        timespec expected;
    };
    const Case cases[] = {
        {{10, 600000000}, 1500, {12, 100000000}},
        {{0, 999999999}, 999, {1, 998999999}},
        {{5, 0}, 0, {5, 0}},
        {{7, 999999999}, 1, {8, 999999}},
    };
    for (const Case& c : cases) {
        const timespec got = MakeDeadlineFrom(c.now, c.ms);
        EXPECT_EQ(got.tv_sec, c.expected.tv_sec) << c.ms;
        EXPECT_EQ(got.tv_nsec, c.expected.tv_nsec) << c.ms;
    }
}

TEST(ConditionTest, TimedWaitPastItsDeadlineTimesOutAtOnce) {
    VT_MutexCond lock;
    const timespec past = MakeDeadline(-10);
    VT_AutoLock held(lock);
    EXPECT_EQ(lock.Wait(&past), kWaitTimedOut);
}

TEST(SleeperTest, WakeEndsSleepsUntilRearmed) {
    VT_Sleeper sleeper;
    sleeper.Wake();
    const auto start = std::chrono::steady_clock::now();
    sleeper.Sleep(60000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

    sleeper.Rearm();
    std::atomic<bool> returned{false};
    std::thread sleeping([&] {
        sleeper.Sleep(60000);
        returned = true;
    });
    // Rearmed, it sleeps again until woken from another thread.
    EXPECT_FALSE(test::WaitFor([&] { return returned.load(); }, std::chrono::milliseconds(50)));
    sleeper.Wake();
    EXPECT_TRUE(test::WaitFor([&] { return returned.load(); }));
    sleeping.join();
}

class CountingClient : public VeltoThreadClient {
public:
    void ThreadProc() override {
        VT_AutoLock lock(m_lock);
        ++m_runs;
        while (m_running) {
            m_lock.Wait(nullptr);
        }
    }
    void ThreadTerm() override {
        VT_AutoLock lock(m_lock);
        ++m_terms;
        m_running = false;
        m_lock.Signal();
    }
    int Runs() {
        VT_AutoLock lock(m_lock);
        return m_runs;
    }
    int m_terms = 0;

private:
    VT_MutexCond m_lock;
    bool m_running = true;
    int m_runs = 0;
};

TEST(VeltoThreadTest, DestructionTermsAndJoinsOnce) {
    CountingClient client;
    auto thread = std::make_unique<VeltoThread>(&client, "counting");
    ASSERT_TRUE(thread->IsStarted());
    EXPECT_TRUE(test::WaitFor([&] { return client.Runs() == 1; }));
    client.ThreadTerm();
    thread->Join();
    thread->Join();  // a second join is a no-op, not undefined behaviour
    thread.reset();
    EXPECT_EQ(client.m_terms, 2);
}

}  // namespace
