#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/GInputHandler.h"
#include "base/GMainTask.h"
#include "base/GMsgSource.h"
#include "base/GTimeSource.h"
#include "base/WeakPtr.h"
#include "support/Wait.h"

namespace {

// Counts its own destruction, so that tests can tell a deleted message from a leaked one.
class CountedMsg : public VeltoMsg {
public:
    CountedMsg(std::vector<std::string>& log, int& deleted, std::string text)
        : VeltoMsg("counted"), m_log(log), m_deleted(deleted), m_text(std::move(text)) {}
    ~CountedMsg() override { ++m_deleted; }
    void Run() override { m_log.push_back(m_text); }

private:
    std::vector<std::string>& m_log;
    int& m_deleted;
    std::string m_text;
};

TEST(MainTaskTest, RunsTasksInTheOrderTheyWereAppendedFromAnyThread) {
    GMainTask& loop = GMainTask::Instance();
    std::vector<std::string> order;
    loop.PostTask(new VeltoTask("first", [&] {
        order.push_back("first");
        // Posted from inside a task: runs after everything already queued.
        loop.PostTask(new VeltoTask("nested", [&] { order.push_back("nested"); }));
    }));
    std::thread worker([&] { loop.PostTask(new VeltoTask("worker", [&] { order.push_back("worker"); })); });
    worker.join();
    loop.PostTask(new VeltoTask("last", [&] {
        order.push_back("last");
        loop.PostTask(new VeltoTask("stop", [&] { loop.Stop(); }));
    }));
    loop.Run();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "worker", "last", "nested"}));
}

// A quit that comes just before the loop starts (a signal at start-up) ends the run instead of being lost.
TEST(MainTaskTest, AStopBeforeTheLoopRunsEndsTheNextRun) {
    GMainTask& loop = GMainTask::Instance();
    bool deadline = false;
    // Only a guard, so that a lost stop fails the test instead of hanging it.
    const guint guard = g_timeout_add(
        5000,
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            GMainTask::Instance().Stop();
            return G_SOURCE_REMOVE;
        },
        &deadline);
    std::thread other([&] { loop.Stop(); });
    other.join();
    loop.Run();
    EXPECT_FALSE(deadline);
    // The stop was used up: the next run lasts until its own stop.
    bool ran = false;
    loop.PostTask(new VeltoTask("stop", [&] {
        ran = true;
        loop.Stop();
    }));
    loop.Run();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(deadline);
    if (!deadline) {
        g_source_remove(guard);
    }
}

TEST(MainTaskTest, IdleRequestsCoalesceAndMayReinstallThemselves) {
    GMainTask& loop = GMainTask::Instance();
    int runsA = 0;
    int runsB = 0;
    struct Reinstalling : VeltoMsg {
        Reinstalling(GMainTask& l, int& r) : VeltoMsg("a"), loop(l), runs(r) {}
        void Run() override {
            if (++runs < 3) {
                loop.OnIdle(this);
            }
        }
        GMainTask& loop;
        int& runs;
    } a(loop, runsA);
    VeltoTask b("b", [&] { ++runsB; });
    loop.OnIdle(&a);
    loop.OnIdle(&b);  // dropped: one is pending
    ASSERT_TRUE(test::SpinLoopUntil([&] { return runsA == 3; }));
    for (int i = 0; i < 20; ++i) {
        g_main_context_iteration(nullptr, FALSE);
    }
    EXPECT_EQ(runsA, 3);
    EXPECT_EQ(runsB, 0);
}

TEST(MsgSourceTest, DestroyingItDeletesQueuedMessagesUnrun) {
    std::vector<std::string> log;
    int deleted = 0;
    {
        GMsgSource source;
        for (int i = 0; i < 3; ++i) {
            source.PostMsg(new CountedMsg(log, deleted, "m"));
        }
    }
    EXPECT_EQ(deleted, 3);
    EXPECT_TRUE(log.empty());
    for (int i = 0; i < 5; ++i) {
        g_main_context_iteration(nullptr, FALSE);  // nothing left attached to dispatch
    }
    EXPECT_TRUE(log.empty());
}

TEST(MsgSourceTest, MayBeDestroyedByTheMessageItIsRunning) {
    auto source = std::make_unique<GMsgSource>();
    std::vector<std::string> log;
    int deleted = 0;
    bool ran = false;
    source->PostMsg(new VeltoTask("destroy", [&] {
        ran = true;
        source.reset();
    }));
    source->PostMsg(new CountedMsg(log, deleted, "after"));
    ASSERT_TRUE(test::SpinLoopUntil([&] { return ran; }));
    for (int i = 0; i < 5; ++i) {
        g_main_context_iteration(nullptr, FALSE);
    }
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(log.empty());
}

TEST(MsgSourceTest, NeverStrandsAMessagePostedWhileTheQueueDrains) {
    GMsgSource source;
    std::atomic<int> ran{0};
    constexpr int kPerThread = 2000;
    constexpr int kPosters = 4;
    std::vector<std::thread> posters;
    posters.reserve(kPosters);
    for (int t = 0; t < kPosters; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i) {
                source.PostMsg(new VeltoTask("count", [&] { ++ran; }));
            }
        });
    }
    EXPECT_TRUE(test::SpinLoopUntil([&] { return ran.load() == kPosters * kPerThread; }));
    for (auto& poster : posters) {
        poster.join();
    }
    EXPECT_TRUE(test::SpinLoopUntil([&] { return ran.load() == kPosters * kPerThread; }));
}

class Target {
public:
    explicit Target(int& sum) : m_sum(sum) {}
    void Hit(int value) { m_sum += value; }
    int& m_sum;
    WeakPtrFactory<Target> m_weak{this};
};

TEST(WeakTaskTest, ATaskBoundToAGoneObjectIsDroppedUnrun) {
    int sum = 0;
    auto target = std::make_unique<Target>(sum);
    VeltoTask alive("alive", &Target::Hit, target->m_weak.GetWeakPtr(), 2);
    VeltoTask gone("gone", &Target::Hit, target->m_weak.GetWeakPtr(), 40);
    alive.Run();
    EXPECT_EQ(sum, 2);
    target.reset();
    gone.Run();
    EXPECT_EQ(sum, 2);
}

class CountingTimer : public GTimeWorker {
public:
    bool OnTimeout() override { return ++m_calls < 3; }
    int m_calls = 0;
};

TEST(TimeSourceTest, CallsUntilTheClientDeclines) {
    CountingTimer timer;
    timer.StartTimer(5);
    ASSERT_TRUE(test::SpinLoopUntil([&] { return timer.m_calls == 3; }));
    for (int i = 0; i < 20; ++i) {
        g_main_context_iteration(nullptr, FALSE);
    }
    EXPECT_EQ(timer.m_calls, 3);
    timer.StopTimer();  // removes nothing: the timeout ended itself
}

// A client that restarts its timer from its own call and declines the call: the new timer is the one
// that runs, and a later restart replaces it.
TEST(TimeSourceTest, ATimerRestartedInsideItsCallIsTheOneALaterStartReplaces) {
    struct Restarting : GTimerClient {
        bool OnTimeout() override {
            if (++calls == 1) {
                source->Start(this, 1);
                return false;
            }
            return true;
        }
        GTimeSource* source = nullptr;
        int calls = 0;
    };
    GTimeSource source;
    Restarting client;
    client.source = &source;
    source.Start(&client, 1);
    ASSERT_TRUE(test::SpinLoopUntil([&] { return client.calls >= 3; }));
    source.Start(&client, 60000);
    const int stopped = client.calls;
    // Long enough for the 1 ms timer to have fired many times, had it been left running.
    CountingTimer later;
    later.StartTimer(30);
    ASSERT_TRUE(test::SpinLoopUntil([&] { return later.m_calls >= 1; }));
    EXPECT_EQ(client.calls, stopped);
    source.Start(nullptr, 0);
}

struct Record {
    char bytes[100];
};

class RecordSink : public InputEventHandler<Record> {
public:
    explicit RecordSink(int fd) : m_fd(fd) {}
    int GetFd() override { return m_fd; }
    bool HandleRead() override { return m_handleRead; }
    void OnInputEvent(const Record* record) override { m_first.push_back(record->bytes[0]); }
    void OnInputDone() override { ++m_done; }

    int m_fd;
    bool m_handleRead = false;
    std::string m_first;
    int m_done = 0;
};

TEST(InputHandlerTest, DeliversWholeRecordsUpToItsCountAndDropsTheRest) {
    struct Case {
        size_t bytes;
        bool handleRead;
        std::string delivered;
        int done;
    };
    const Case cases[] = {
        {300, false, "ab", 1},  // two whole records of a count of two; the rest is dropped
        {150, false, "a", 1},
        {60, false, "", 1},  // less than one record: none, but the read is done
        {300, true, "", 0},  // the handler read it itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::string data(c.bytes, '\0');
        for (size_t i = 0; i < data.size(); i += sizeof(Record)) {
            data[i] = static_cast<char>('a' + i / sizeof(Record));
        }
        ASSERT_EQ(write(fds[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
        RecordSink sink(fds[0]);
        sink.m_handleRead = c.handleRead;
        GInputHandler<Record, 2> reader(&sink);
        GIOChannel* channel = g_io_channel_unix_new(fds[0]);
        g_io_channel_set_encoding(channel, nullptr, nullptr);
        g_io_channel_set_buffered(channel, FALSE);
        reader.OnRead(channel, G_IO_IN);
        EXPECT_EQ(sink.m_first, c.delivered);
        EXPECT_EQ(sink.m_done, c.done);
        g_io_channel_unref(channel);
        close(fds[0]);
        close(fds[1]);
    }
}

TEST(IOSourceTest, WatchesADescriptorOnTheLoop) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    RecordSink sink(fds[0]);
    GInputHandler<Record, 1> reader(&sink);
    GIOSource source;
    source.WatchFile(&reader);
    Record record{};
    record.bytes[0] = 'z';
    ASSERT_EQ(write(fds[1], &record, sizeof(record)), static_cast<ssize_t>(sizeof(record)));
    EXPECT_TRUE(test::SpinLoopUntil([&] { return sink.m_first == "z"; }));
    source.WatchFile(nullptr);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
