#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/APMApp.h"
#include "app/DFBApp.h"
#include "app/DFBAppCtx.h"
#include "app/DFBAppMgr.h"
#include "app/DFBContextedApp.h"
#include "app/HotKeyTable.h"
#include "support/Wait.h"
#include "support/device/FakeAPMAgent.h"

namespace {

// A manager without DirectFB that starts the applications a test gives it, one after another.
class TestManager : public DFBAppMgr {
public:
    TestManager() : DFBAppMgr(&GMainTask::Instance()) {}
    void Next(std::unique_ptr<DFBAppBase> app) { m_next.push_back(std::move(app)); }
    void Begin() { StartNextApp(); }
    std::vector<std::string> log;

protected:
    bool InitContext(int, char**) override { return true; }
    void DoStartNextApp() override {
        log.push_back("start");
        if (m_next.empty()) {
            Shutdown();
            return;
        }
        SetCurrentApp(std::move(m_next.front()));
        m_next.erase(m_next.begin());
        m_curapp->Start();
    }
    void DoSendCommand(const std::string& command, const std::string& argument) override {
        log.push_back(command + " " + argument);
    }

private:
    std::vector<std::unique_ptr<DFBAppBase>> m_next;
};

class CountingApp : public DFBAppBase {
public:
    CountingApp(DFBAppMgr* manager, int* destroyed) : DFBAppBase(manager), m_destroyed(destroyed) {}
    ~CountingApp() override { ++*m_destroyed; }
    bool Start() override { return true; }

private:
    int* m_destroyed;
};

bool RunUntil(const std::function<bool()>& done) {
    return test::SpinLoopUntil(done);
}

TEST(AppManagerTest, AnApplicationIsKilledOnceAndTheNextStartsInALaterTask) {
    TestManager manager;
    int destroyed = 0;
    auto first = std::make_unique<CountingApp>(&manager, &destroyed);
    CountingApp* app = first.get();
    manager.Next(std::move(first));
    manager.Next(std::make_unique<CountingApp>(&manager, &destroyed));
    manager.Begin();
    ASSERT_TRUE(RunUntil([&] { return manager.GetCurrentApp() == app; }));
    app->KillSelf();
    app->KillSelf();
    ASSERT_TRUE(RunUntil([&] { return destroyed == 1 && manager.GetCurrentApp() != nullptr; }));
    EXPECT_EQ(manager.log, (std::vector<std::string>{"start", "start"}));
    EXPECT_EQ(destroyed, 1);
}

TEST(AppManagerTest, ATaskOfAnApplicationThatIsGoneIsDropped) {
    TestManager manager;
    int destroyed = 0;
    auto app = std::make_unique<CountingApp>(&manager, &destroyed);
    app->KillSelf();  // queued, and the application goes before it runs
    app.reset();
    ASSERT_TRUE(RunUntil([&] { return destroyed == 1; }));
    test::SpinLoopUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(manager.GetCurrentApp(), nullptr);
    EXPECT_TRUE(manager.log.empty());
}

TEST(AppManagerTest, AWidgetThatStartedIsKilledInItsWaitTask) {
    FakeAPMAgent::Get().events.clear();
    TestManager manager;
    manager.Next(std::make_unique<APMWidget>(&manager, "widget", "ui"));
    manager.Begin();
    ASSERT_TRUE(RunUntil([&] { return manager.log.size() == 2; }));  // the widget, then nothing: shut down
    EXPECT_EQ(FakeAPMAgent::Get().events, (std::vector<std::string>{"widget ui"}));
}

TEST(HotKeyTableTest, RunsACopySoThatAHandlerMayReplaceItself) {
    HotKeyTable<KeyHandler> table;
    std::vector<std::string> ran;
    table.Register(1, [&](bool& handled) {
        ran.push_back("first");
        handled = true;
        table.Register(1, [&](bool&) { ran.push_back("second"); });
    });
    bool handled = false;
    EXPECT_TRUE(table.Invoke(1, handled));
    EXPECT_TRUE(handled);
    handled = false;
    table.Invoke(1, handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(table.Invoke(2, handled));
    table.Clear();
    EXPECT_FALSE(table.Has(1));
}

TEST(HotKeyTableTest, TakeLeavesTheEntryUnlessItErasesIt) {
    using Handler = std::function<int()>;
    HotKeyTable<Handler> table;
    table.Register(1, [] { return 7; });
    std::unique_ptr<Handler> kept = table.Take(1, false);
    ASSERT_NE(kept, nullptr);
    table.Register(1, [] { return 8; });  // the copy outlives the handler it was taken from
    EXPECT_EQ((*kept)(), 7);
    std::unique_ptr<Handler> taken = table.Take(1, true);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ((*taken)(), 8);
    EXPECT_FALSE(table.Has(1));
    EXPECT_EQ(table.Take(1, false), nullptr);
    table.Register(2, [] { return 9; });
    table.Clear();
    EXPECT_EQ(table.Take(2, true), nullptr);
}

// A key record from the pipe can reach the current application before its start, or after a start that
// found no screen while the process winds down.
TEST(DFBAppTest, AnEventForAnApplicationWithoutAScreenIsDroppedAndRunsNoHotKey) {
    setenv("VELTO_ASSERION_CRASH", "", 1);  // an assertion, if reached, crashes at once instead of hanging
    TestManager manager;
    DFBApp app(&manager);
    int ran = 0;
    app.RegisterHotKey(0xF00D, [&](bool& handled) {
        ++ran;
        handled = true;
    });
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "after a failed start" : "before its start");
        if (started) {
            EXPECT_FALSE(app.Start()) << "the manager has no context to lend";
        }
        for (const VTEventType type : {VTEventType::KeyDown, VTEventType::KeyUp}) {
            VTEvent key{};
            key.type = static_cast<int32_t>(type);
            key.key = 0xF00D;
            EXPECT_FALSE(app.InjectEvent(key));
        }
    }
    EXPECT_EQ(ran, 0);
}

// A provider with no surface and no input, as DirectFB gives when the display can't be had.
class EmptyProvider : public DFBSurfaceProvider {
public:
    DFBContext* GetContext() override { return nullptr; }
    DFBHandle<IDirectFBEventBuffer> GetInput() override { return {}; }
    std::unique_ptr<VTSurface> GetDisplaySurface(int, int) override { return nullptr; }
    std::unique_ptr<VTSurface> GetDisplaySurface(int, int, int, bool) override { return nullptr; }
    std::unique_ptr<VTSurface> GetDisplaySurface(int, int, int, int, int, bool) override { return nullptr; }
    std::unique_ptr<VTSurface> CreateMemorySurface(int, int) override { return nullptr; }
    std::unique_ptr<VTSurface> LoadBitmap(const Bitmap&) override { return nullptr; }
    void CleanDisplaySurfaceContext() override { ++cleaned; }
    int cleaned = 0;
};

// An application with a context of its own asks for its own screen surface, and without one doesn't start.
TEST(DFBAppTest, AnApplicationWithItsOwnContextMakesItsScreenFromItsOwnSurface) {
    class OwnScreen : public DFBContextedApp {
    public:
        using DFBContextedApp::DFBContextedApp;
        int asked = 0;

    protected:
        std::unique_ptr<VTSurface> GetScreenSurface(DFBSurfaceProvider*) override {
            ++asked;
            return nullptr;
        }
    };
    struct ProvidedManager : TestManager {
        ProvidedManager() { SetSurfaceProvider(std::make_unique<EmptyProvider>()); }
    } manager;
    OwnScreen app(&manager);
    EXPECT_FALSE(app.Start());
    EXPECT_EQ(app.asked, 1);
    EXPECT_EQ(app.GetScreen(), nullptr);
    EXPECT_EQ(manager.GetAppCtx(), nullptr) << "the manager lends none and keeps none";
    EXPECT_FALSE(app.Start()) << "a second start asks again";
    EXPECT_EQ(app.asked, 2);
}

TEST(AppContextTest, AContextWhoseStartFailedComesDownQuietly) {
    EmptyProvider provider;
    auto context = std::make_unique<DFBAppCtx>(&GMainTask::Instance(), &provider);
    bool asked = false;
    EXPECT_FALSE(context->Init([&](DFBSurfaceProvider*) {
        asked = true;
        return nullptr;
    }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(context->GetScreen(), nullptr);
    EXPECT_EQ(context->GetInput(), nullptr);
    context->Term();
    context.reset();
    EXPECT_EQ(provider.cleaned, 0);  // there was no display surface to release
}

}  // namespace
