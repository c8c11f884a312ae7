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
#include "display/VTColorView.h"
#include "support/Wait.h"
#include "support/device/FakeAPMAgent.h"
#include "support/display/MemorySurface.h"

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

// A context over a surface in memory and an input handler with no devices: the application's routing
// without DirectFB.
class MemoryContext : public DFBAppCtx {
public:
    explicit MemoryContext(DFBSurfaceProvider* provider)
        : DFBAppCtx(&GMainTask::Instance(), provider),
          m_screen(&GMainTask::Instance(), std::make_unique<test::MemorySurface>(64, 64)),
          m_input({}, nullptr) {}
    DFBScreen* GetScreen() override { return &m_screen; }
    DFBInputHandler* GetInput() override { return &m_input; }

private:
    DFBScreen m_screen;
    DFBInputHandler m_input;
};

// What reaches the screen of an application, key by key.
TEST(DFBAppTest, HotKeysTakeTheirKeysAndInputOffTakesEveryEvent) {
    class Recorded : public DFBApp {
    public:
        using DFBApp::DFBApp;
        using DFBApp::InitAppCtx;
        std::vector<std::string> screen;

    protected:
        bool OnScreenEvent(const VTEvent& event) override {
            screen.push_back((event.type == static_cast<int32_t>(VTEventType::KeyDown) ? "down " : "up ") +
                             std::to_string(event.key));
            return false;
        }
    };
    struct LendingManager : TestManager {
        DFBAppCtx* GetAppCtx() override { return context.get(); }
        EmptyProvider provider;
        std::unique_ptr<MemoryContext> context = std::make_unique<MemoryContext>(&provider);
    } manager;
    Recorded app(&manager);
    ASSERT_TRUE(app.InitAppCtx());
    int looked = 0;
    app.RegisterHotKey(1, [&](bool& handled) { handled = true; });
    app.RegisterHotKey(2, [&](bool&) { ++looked; });  // looks and lets the key go on
    const auto key = [](VTEventType type, int code) {
        VTEvent event{};
        event.type = static_cast<int32_t>(type);
        event.key = code;
        return event;
    };
    const struct {
        int code;
        bool pressTaken;
        std::vector<std::string> reached;  // the press's and the release's
    } cases[] = {
        {1, true, {}},
        {2, false, {"down 2"}},
        {3, false, {"down 3", "up 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        app.screen.clear();
        EXPECT_EQ(app.InjectEvent(key(VTEventType::KeyDown, c.code)), c.pressTaken);
        EXPECT_EQ(app.InjectEvent(key(VTEventType::KeyUp, c.code)), c.code != 3)
            << "a hot key's release is swallowed";
        EXPECT_EQ(app.screen, c.reached);
    }
    EXPECT_EQ(looked, 1);

    app.EnableInput(false);
    app.screen.clear();
    for (int code : {1, 2, 3}) {
        EXPECT_TRUE(app.InjectEvent(key(VTEventType::KeyDown, code))) << code;
    }
    EXPECT_TRUE(app.screen.empty());
    EXPECT_EQ(looked, 1) << "no hot key runs while input is off";
}

// A screen that goes with a render pending leaves nothing for the main loop to run.
TEST(DFBScreenTest, ARenderPendingAtItsEndNeverRuns) {
    auto surface = std::make_unique<test::MemorySurface>(32, 32);
    test::MemorySurface* drawn = surface.get();
    auto screen = std::make_unique<DFBScreen>(&GMainTask::Instance(), std::move(surface));
    auto view = std::make_unique<VTColorView>(screen.get(), VTRect(0, 0, 32, 32), nullptr, 1, nullptr);
    view->SetColor(0xFF00FF00u);
    view->Show();  // asks for a render
    EXPECT_TRUE(RunUntil([&] { return drawn->fills > 0; })) << "a render that is due runs";
    view.reset();  // asks for another
    screen.reset();
    int idle = 0;
    while (g_main_context_iteration(nullptr, FALSE) && idle < 1000) {
        ++idle;  // what is left runs now, and none of it touches the screen that went
    }
    EXPECT_LT(idle, 1000);
}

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
