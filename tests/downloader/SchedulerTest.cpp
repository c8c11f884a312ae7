#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <list>
#include <memory>
#include <string>

#include "LoopbackServer.h"
#include "base/ObjectTracer.h"
#include "downloader/DLDHttpClient.h"
#include "downloader/DLDMultiScheduler.h"
#include "downloader/DLDMultiSchedulerThread.h"
#include "downloader/DLDTask.h"
#include "downloader/DLDTaskBase.h"
#include "downloader/DLDTaskClient.h"
#include "downloader/RemoteFileManager.h"
#include "support/Wait.h"

namespace {

// A backend whose transfers end in the slice after they were registered.
class FakeSession : public DLDSession {
public:
    FakeSession(DLDTaskBase* task, bool preparable) : DLDSession(task), m_preparable(preparable) {}
    bool UpdateFromTask() override { return m_preparable; }

private:
    bool m_preparable;
};

class FakeHelper : public DLDMultiSchedulerHelper {
public:
    explicit FakeHelper(bool preparable) : DLDMultiSchedulerHelper("fake"), m_preparable(preparable) {}
    DLDSessionPtr CreateSession(DLDTaskBase* task) override {
        ++created;
        return std::make_unique<FakeSession>(task, m_preparable);
    }
    void DestorySession(DLDSessionPtr) override { ++destroyed; }
    void AppendSession(DLDSession* session) override { m_registered.push_back(session); }
    void PauseSession(DLDSession*) override {}
    void ResumeSession(DLDSession*) override {}
    void RemoveSession(DLDSession* session) override { m_registered.remove(session); }
    bool RunOnce(bool* done, std::list<DLDSession*>& fin, std::list<DLDSession*>&) override {
        fin = m_registered;
        *done = true;
        return true;
    }
    void Wakeup() override {}

    std::atomic<int> created{0};
    std::atomic<int> destroyed{0};

private:
    bool m_preparable;
    std::list<DLDSession*> m_registered;
};

class FinishRecorder : public DLDHttpClient {
public:
    void OnHttpFinish(bool failed, int code) override {
        ++finishes;
        lastFailed = failed;
        lastCode = code;
    }
    std::atomic<int> finishes{0};
    std::atomic<bool> lastFailed{false};
    std::atomic<int> lastCode{-1};
};

TEST(DLDMultiScheduler, FailsATaskWhoseTransferCannotBePreparedInsteadOfWaitingForever) {
    FakeHelper helper(false);
    DLDMultiScheduler scheduler("sync", &helper);
    FinishRecorder client;
    DLDTaskBase task("task", &scheduler, &client);
    task.Start();
    scheduler.Start();  // runs on this thread until nothing is left to do
    EXPECT_EQ(client.finishes, 1);
    EXPECT_TRUE(client.lastFailed);
    EXPECT_EQ(client.lastCode, 0);
}

class TaskFinishes : public DLDTaskClient {
public:
    void OnTaskFinished(bool, int64_t) override { ++finishes; }
    std::atomic<int> finishes{0};
};

TEST(DLDMultiSchedulerThread, KeepsTheSessionOfAnEndedTaskForARestartAndDropsAOneShotOne) {
    auto owned = std::make_unique<FakeHelper>(true);
    FakeHelper& helper = *owned;
    DLDMultiSchedulerThread scheduler("fake", std::move(owned));
    scheduler.Start();
    TaskFinishes progress;
    DLDTask kept("kept", &scheduler, nullptr, &progress);
    kept.Start();
    ASSERT_TRUE(test::WaitFor([&] { return progress.finishes == 1; }));
    EXPECT_TRUE(kept.IsCompleted());
    kept.Start();
    ASSERT_TRUE(test::WaitFor([&] { return progress.finishes == 2; }));
    EXPECT_EQ(helper.created, 1);

    DLDTask oneShot("once", &scheduler, nullptr, &progress);
    oneShot.SetOneShot(true);
    oneShot.Start();
    ASSERT_TRUE(test::WaitFor([&] { return progress.finishes == 3; }));
    // The helper destroys the session before the task forgets it.
    EXPECT_TRUE(test::WaitFor([&] { return helper.destroyed == 1 && !oneShot.HasSession(); }));
    EXPECT_TRUE(kept.HasSession());
}

// Counts callbacks, so that a test can see none arrive after its task was destroyed.
class CountingClient : public DLDHttpClient {
public:
    bool OnBodyReceived(const void*, unsigned size) override {
        bytes += size;
        return !hold;
    }
    void OnHttpFinish(bool failed, int) override {
        finished = true;
        this->failed = failed;
    }
    std::atomic<int64_t> bytes{0};
    std::atomic<bool> hold{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> failed{false};
};

class CurlScheduler : public testing::Test {
protected:
    DLDMultiSchedulerThread& Scheduler() { return *RemoteFileManager::Downloader(); }
    std::unique_ptr<DLDTaskBase> Task(CountingClient& client, const std::string& url) {
        auto task = std::make_unique<DLDTaskBase>("task", &Scheduler(), &client);
        task->SetURL(url);
        return task;
    }
    // Sleeping means waiting on the condition with no time limit, so the loop makes no passes.
    bool SleepsWithoutPassing() {
        if (!test::WaitFor([&] { return Scheduler().IsSleeping(); })) {
            return false;
        }
        const uint64_t passes = Scheduler().LoopPasses();
        return Scheduler().IsSleeping() && Scheduler().LoopPasses() == passes;
    }

    test::VirtualFile m_file{4 * 1024 * 1024};
    test::LoopbackServer m_server{
        [this](const test::HttpRequest& request, int, test::HttpConnection& connection) {
            test::ServeFile(request, connection, m_file, {});
        }};
    RemoteFileManager m_manager;
};

TEST_F(CurlScheduler, SleepsWhenIdleAndWhileATaskWaitsToBeStarted) {
    EXPECT_TRUE(SleepsWithoutPassing());
    CountingClient client;
    std::unique_ptr<DLDTaskBase> task = Task(client, m_server.Url());
    EXPECT_TRUE(SleepsWithoutPassing());
    task->Start();
    ASSERT_TRUE(test::WaitFor([&] { return client.finished.load(); }));
    EXPECT_FALSE(client.failed);
    EXPECT_EQ(client.bytes, m_file.size);
    EXPECT_TRUE(SleepsWithoutPassing());
}

TEST_F(CurlScheduler, MovesNoDataWhilePausedAndFinishesOnResume) {
    CountingClient client;
    client.hold = true;  // the transfer holds its first block until resumed
    std::unique_ptr<DLDTaskBase> task = Task(client, m_server.Url());
    task->Start();
    ASSERT_TRUE(test::WaitFor([&] { return client.bytes > 0; }));
    Scheduler().Pause();
    ASSERT_TRUE(SleepsWithoutPassing());
    const int64_t bytes = client.bytes;
    client.hold = false;
    task->Resume();
    EXPECT_TRUE(SleepsWithoutPassing());
    EXPECT_EQ(client.bytes, bytes);
    Scheduler().Resume();
    ASSERT_TRUE(test::WaitFor([&] { return client.finished.load(); }));
    EXPECT_FALSE(client.failed);
}

TEST_F(CurlScheduler, SleepsWhileItsOnlyTransferIsHeldForItsReader) {
    CountingClient client;
    client.hold = true;
    std::unique_ptr<DLDTaskBase> task = Task(client, m_server.Url());
    task->Start();
    ASSERT_TRUE(test::WaitFor([&] { return client.bytes > 0; }));
    EXPECT_TRUE(SleepsWithoutPassing());
    client.hold = false;
    task->Resume();
    ASSERT_TRUE(test::WaitFor([&] { return client.finished.load(); }));
    EXPECT_FALSE(client.failed);
    EXPECT_TRUE(SleepsWithoutPassing());
}

TEST_F(CurlScheduler, DeliversNothingToADestroyedTaskAndFreesItsSession) {
    const int64_t sessions = ObjectTracer::Instance().Count("DLDCURLSession");
    CountingClient client;
    client.hold = true;
    std::unique_ptr<DLDTaskBase> task = Task(client, m_server.Url());
    task->Start();
    ASSERT_TRUE(test::WaitFor([&] { return client.bytes > 0; }));
    task.reset();
    const int64_t bytes = client.bytes;
    ASSERT_TRUE(test::WaitFor([&] { return ObjectTracer::Instance().Count("DLDCURLSession") == sessions; }));
    EXPECT_EQ(client.bytes, bytes);
    EXPECT_FALSE(client.finished);
}

class ProgressRecorder : public DLDTaskClient {
public:
    void OnTaskStarted() override { events += "started "; }
    void OnTaskHeadDone() override { events += "head "; }
    void OnTaskBodyStarted() override { events += "body "; }
    void OnTaskProgress(unsigned size) override { progressed += size; }
    void OnTaskFinished(bool failed, int64_t received_) override {
        received = received_;
        this->failed = failed;
        finished = true;
    }
    std::string events;  // scheduler thread until `finished`
    int64_t progressed = 0;
    int64_t received = -1;
    bool failed = false;
    std::atomic<bool> finished{false};
};

TEST_F(CurlScheduler, ParsesTheHeadOfADLDTaskAndCountsItsBody) {
    ProgressRecorder progress;
    DLDTask task("task", &Scheduler(), nullptr, &progress);
    EXPECT_FALSE(task.IsLiveStream());  // asked before any head: "Invalid call"
    task.SetURL(m_server.Url());
    task.SetRange(1000, 0);
    task.Start();
    ASSERT_TRUE(test::WaitFor([&] { return progress.finished.load(); }));
    EXPECT_EQ(progress.events, "started head body ");
    EXPECT_FALSE(progress.failed);
    EXPECT_EQ(progress.received, m_file.size - 1000);
    EXPECT_EQ(progress.progressed, m_file.size - 1000);
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.GetHttpCode(), 206);
    EXPECT_FALSE(task.IsLiveStream());
    EXPECT_EQ(task.GetRangeStart(), 1000);
    EXPECT_EQ(task.GetContentSize(), m_file.size - 1000);  // what arrived, once complete
}

// The scheduler is process-wide and `EnsureDownloader` keeps it for good: each check runs in a fresh
// process, so that neither the order of the tests nor a repeat decides what it starts from.
void ExitWith(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "%s\n", what);
    }
    fflush(stderr);
    _exit(ok ? 0 : 1);
}

void CheckHolders() {
    if (RemoteFileManager::Downloader() != nullptr) {
        ExitWith(false, "a scheduler before any holder");
    }
    auto first = std::make_unique<RemoteFileManager>();
    DLDMultiSchedulerThread* scheduler = RemoteFileManager::Downloader();
    if (scheduler == nullptr) {
        ExitWith(false, "no scheduler for the first holder");
    }
    {
        RemoteFileManager second;
        if (RemoteFileManager::Downloader() != scheduler) {
            ExitWith(false, "a second holder made a scheduler of its own");
        }
    }
    if (RemoteFileManager::Downloader() != scheduler) {
        ExitWith(false, "the second holder took the scheduler with it");
    }
    first.reset();
    ExitWith(RemoteFileManager::Downloader() == nullptr, "the scheduler outlived its last holder");
}

void CheckEnsured() {
    EnsureDownloader();
    { RemoteFileManager around; }
    ExitWith(RemoteFileManager::Downloader() != nullptr, "the last holder took the ensured scheduler");
}

TEST(RemoteFileManager, KeepsTheSchedulerWhileAnyHolderRemains) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckHolders(), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(CheckEnsured(), testing::ExitedWithCode(0), "");
}

}  // namespace
