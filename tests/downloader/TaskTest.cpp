#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "downloader/DLDHttpClient.h"
#include "downloader/DLDScheduler.h"
#include "downloader/DLDTask.h"
#include "downloader/DLDTaskBase.h"

namespace {

// Serves nothing: the test plays the scheduler's part by asking the task itself.
class InertScheduler : public DLDScheduler {
public:
    InertScheduler() : DLDScheduler("inert") {}
    bool Stop() override { return true; }
    bool Start() override { return true; }
    bool Pause() override { return true; }
    bool Resume() override { return true; }
    bool AppendTask(DLDTaskBase*) override { return true; }
    bool RemoveTask(DLDTaskBase*) override { return true; }
    void UpdateTask(DLDTaskBase*) override {}
};

using Step = std::function<void(DLDTaskBase&)>;

struct TransitionCase {
    const char* name;
    std::vector<Step> requests;
    std::vector<DLDTaskAction> actions;  // answers to successive questions
};

void PrintTo(const TransitionCase& c, std::ostream* os) {
    *os << c.name;
}

const Step kStart = [](DLDTaskBase& t) { t.Start(); };
const Step kStop = [](DLDTaskBase& t) { t.Stop(); };
const Step kPause = [](DLDTaskBase& t) { t.Pause(); };
const Step kResume = [](DLDTaskBase& t) { t.Resume(); };
const Step kAsk = [](DLDTaskBase& t) { t.OnGetNextAction(); };

using A = DLDTaskAction;

class TaskTransitions : public testing::TestWithParam<TransitionCase> {};

TEST_P(TaskTransitions, YieldTheActionsOfTheStateTable) {
    InertScheduler scheduler;
    DLDTaskBase task("task", &scheduler, nullptr);
    for (const Step& step : GetParam().requests) {
        step(task);
    }
    for (const DLDTaskAction expected : GetParam().actions) {
        EXPECT_EQ(task.OnGetNextAction(), expected);
    }
    EXPECT_FALSE(task.HasPendingRequest());
}

const TransitionCase kTransitions[] = {
    {"StartedTaskStarts", {kStart}, {A::Start, A::None}},
    {"ResumeReplacesAQueuedPause", {kStart, kAsk, kPause, kResume}, {A::None}},
    {"StopThenPauseQueuesBoth", {kStart, kAsk, kStop, kPause}, {A::Stop, A::None}},
    {"StopDropsAQueuedPause", {kStart, kAsk, kPause, kStop}, {A::Stop, A::None}},
    {"StopOfANeverStartedTask", {kStop}, {A::None}},
    {"StartRestartsAStoppedTask", {kStart, kAsk, kStop, kAsk, kStart}, {A::Start}},
    {"PauseThenResume", {kStart, kAsk, kPause, kAsk, kResume}, {A::Resume}},
    {"ResumeOfARunningTask", {kStart, kAsk, kResume}, {A::None}},
};

INSTANTIATE_TEST_SUITE_P(Table, TaskTransitions, testing::ValuesIn(kTransitions),
                         [](const testing::TestParamInfo<TransitionCase>& param) {
                             return param.param.name;
                         });

class RefusingClient : public DLDHttpClient {
public:
    bool OnBodyReceived(const void*, unsigned) override { return accept; }
    bool accept = false;
};

TEST(DLDTaskBase, PausesItselfWhenItsClientRefusesBodyAndResumesOnRequest) {
    InertScheduler scheduler;
    RefusingClient client;
    DLDTaskBase task("task", &scheduler, &client);
    task.Start();
    ASSERT_EQ(task.OnGetNextAction(), A::Start);
    EXPECT_FALSE(task.OnBodyData("abc", 3));
    // The Pause queued by the refusal finds the task paused already.
    EXPECT_EQ(task.OnGetNextAction(), A::None);
    task.Resume();
    EXPECT_EQ(task.OnGetNextAction(), A::Resume);
    client.accept = true;
    EXPECT_TRUE(task.OnBodyData("abc", 3));
}

// The lines that the transfer hands on after the body are its trailers: they leave the parsed head alone.
TEST(DLDTask, KeepsItsHeadWhenTrailersFollowTheBody) {
    InertScheduler scheduler;
    DLDTask task("task", &scheduler, nullptr, nullptr);
    task.Start();
    ASSERT_EQ(task.OnGetNextAction(), A::Start);
    for (const char* line : {"HTTP/1.1 200 OK\r\n", "Accept-Ranges: bytes\r\n", "\r\n"}) {
        task.OnHeadData(line, static_cast<int>(strlen(line)));
    }
    task.OnBodyData("body", 4);
    for (const char* line : {"X-Status: 206 Partial\r\n", "Content-Range: bytes 0-9/10\r\n", "\r\n"}) {
        task.OnHeadData(line, static_cast<int>(strlen(line)));
    }
    EXPECT_EQ(task.GetHttpCode(), 200);
    EXPECT_EQ(task.GetContentSize(), -1);
    EXPECT_FALSE(task.IsLiveStream());
}

}  // namespace
