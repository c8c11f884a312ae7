// Pages and web views over the real engine: settings, events, keys, input method and the out-of-memory flow,
// with pages from a loopback server.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "base/FileUtils.h"
#include "base/GMainTask.h"
#include "display/VTScreen.h"
#include "support/RefusedPort.h"
#include "support/display/MemorySurface.h"
#include "web/VTAppView.h"
#include "web/VTIMEBase.h"
#include "web/VTIMEManager.h"
#include "web/VTPage.h"
#include "web/VTSitePatchImpl.h"

namespace {

using enginetest::RunUntil;

constexpr VTRect kPageRect(0, 0, 320, 240);

// The resource directory of the checkout, so that every page gets the shipped userjs/vk.js.
const bool kResources = (setenv("VELTO_RSRC", VELTO_RESOURCES, 1), true);

// Records every page event and platform message, as "name:value" lines.
class RecordingView : public VTAppView {
public:
    RecordingView(VTScreen* screen, const VTRect& rect = kPageRect)
        : VTAppView("test", &GMainTask::Instance(), screen, rect, nullptr, 0xFFFFFFFF) {}
    void OnPlatformMessage(const char* name, const char* value) override {
        lines.push_back(std::string(name) + ":" + value);
        VTAppView::OnPlatformMessage(name, value);
    }
    void OnViewEvent(const char* name, const char* value) override {
        lines.push_back(std::string(name) + ":" + value);
        VTAppView::OnViewEvent(name, value);
    }
    bool Saw(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool WaitFor(const std::string& line) {
        return RunUntil([&] { return Saw(line); });
    }
    std::string Last(const std::string& name) const {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (it->rfind(name + ":", 0) == 0) {
                return it->substr(name.size() + 1);
            }
        }
        return "<none>";
    }
    size_t Count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }
    void OnWebViewCreated() override { ++created; }
    void OnLoadingFinished() override {
        ++finishedLoads;
        VTAppView::OnLoadingFinished();
    }
    int created = 0;
    int finishedLoads = 0;
    size_t Index(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    }
    std::vector<std::string> lines;
};

class PageTest : public ::testing::Test {
protected:
    PageTest() : surface(320, 240, 0xFF000000u), screen(&surface) {}

    std::string Settings(const std::string& text) {
        std::string path = std::string(getenv("VELTO_HOME")) + "/app.json";
        std::ofstream(path) << text;
        patch = std::make_unique<VTSitePatchImpl>();
        EXPECT_TRUE(patch->LoadAppSettings(path));
        return path;
    }
    void Key(VTWebView& view, int key) {
        VTEvent event;
        event.key = key;
        for (VTEventType type : {VTEventType::KeyDown, VTEventType::KeyUp}) {
            event.type = static_cast<int32_t>(type);
            view.OnEvent(event);
        }
    }

    enginetest::Server server;
    test::MemorySurface surface;
    VTScreen screen;
    std::unique_ptr<VTSitePatchImpl> patch;
};

TEST_F(PageTest, AppliesTheSettingsOfItsURLAndReportsItsEventsInOrder) {
    server.Page("/a.html", R"(<html><head><title>First</title></head><body>
        <script>velto.sendPlatformMessage("agent", navigator.userAgent);
                velto.sendPlatformMessage("vk", String(VK_BACK) + "," + String(KeyEvent.VK_RED));</script>
        </body></html>)");
    Settings(R"({"apps": [{"ui": ")" + server.Url("/") + R"(", "ua": "o", "nv": "spatnav", "ld": true}]})");
    RecordingView view(&screen);
    view.SetSitePatch(patch.get());
    view.LoadURL(server.Url("/a.html"));
    ASSERT_TRUE(view.WaitFor("page.favicon.get:")) << ::testing::PrintToString(view.lines);
    EXPECT_EQ(view.Last("agent").rfind("Opera/9.80 (X11; Linux x86_64) Presto/2.12.388 Version/12.16", 0),
              0u);
    EXPECT_NE(view.Last("agent").find("----Orvane"), std::string::npos);
    EXPECT_EQ(view.Last("vk"), "461,403");
    EXPECT_TRUE(view.Saw("pagesettings.navmode:spatnav"));
    EXPECT_TRUE(view.Saw("page.loading.enabled:true"));
    EXPECT_LT(view.Index("page.loading.started:"), view.Index("page.title.get:First"));
    EXPECT_LT(view.Index("page.title.get:First"), view.Index("page.favicon.get:"));
    EXPECT_TRUE(view.Saw("page.loading.finished:"));
}

TEST_F(PageTest, TheSettingsFilesScriptPatchesChangeAScriptBeforeItRuns) {
    server.Page("/lib.js", "velto.sendPlatformMessage('lib', 'original');", "application/javascript");
    server.Page("/patched.html", R"(<body><script src="lib.js"></script></body>)");
    const std::string path = std::string(getenv("VELTO_HOME")) + "/patch.json";
    std::ofstream(path) << R"({"jp": [{"ui": ")" + server.Url("/lib.js") +
                               R"(", "ov": [{"original": "patched"}]}],
        "apps": [{"ui": "default"}]})";
    std::unique_ptr<VTSitePatchImpl> sitePatch = LoadSitePatch("patch.json");
    ASSERT_NE(sitePatch, nullptr);
    RecordingView view(&screen);
    view.SetSitePatch(sitePatch.get());
    view.LoadURL(server.Url("/patched.html"));
    ASSERT_TRUE(RunUntil([&] { return view.Last("lib") != "<none>"; }))
        << ::testing::PrintToString(view.lines);
    EXPECT_EQ(view.Last("lib"), "patched");
}

// The user script file is named by the settings; a pipe in its place must not hold the main loop, and the
// page shows all the same.
TEST_F(PageTest, APipeInPlaceOfTheUserScriptIsSkippedAndThePageShows) {
    const std::string home = getenv("VELTO_HOME");
    ASSERT_EQ(mkfifo((home + "/pipe.js").c_str(), 0600), 0);
    std::ofstream(home + "/user.js") << "velto.sendPlatformMessage('user', 'ran');";
    server.Page("/piped.html", "<body><script>velto.sendPlatformMessage('page', 'ran');</script></body>");
    server.Page("/user.html", "<body></body>");
    Settings(R"({"apps": [{"ui": ")" + server.Url("/piped") + R"(", "js": "pipe.js"},
                          {"ui": ")" +
             server.Url("/user") + R"(", "js": "user.js"}]})");
    RecordingView piped(&screen);
    piped.SetSitePatch(patch.get());
    piped.LoadURL(server.Url("/piped.html"));
    ASSERT_TRUE(RunUntil([&] { return piped.Last("page") == "ran"; }))
        << ::testing::PrintToString(piped.lines);
    RecordingView user(&screen);
    user.SetSitePatch(patch.get());
    user.LoadURL(server.Url("/user.html"));
    ASSERT_TRUE(RunUntil([&] { return user.Last("user") == "ran"; })) << ::testing::PrintToString(user.lines);
}

TEST_F(PageTest, AnUnreachableAddressFailsTheLoad) {
    RecordingView view(&screen);
    view.SetPageEventsEnabled(true);
    const test::RefusedPort refused;
    view.LoadURL(refused.Url("/nothing.html"));
    ASSERT_TRUE(RunUntil([&] { return view.Last("page.loading.failed") != "<none>"; }))
        << ::testing::PrintToString(view.lines);
}

TEST_F(PageTest, KeysReachThePageWithTheirDomCodesAndTheHotKeyGoesBack) {
    server.Page("/one.html", R"(<body>one<a id="l" href="two.html">two</a></body>)");
    server.Page("/two.html", R"(<body>two<script>
        for (const type of ["keydown", "keyup"])
          document.addEventListener(type, e => velto.sendPlatformMessage(type, String(e.keyCode)));
        </script></body>)");
    Settings(R"({"apps": [{"ui": "default", "km": [{"f": 61531, "t": 61512}], "ld": true}]})");
    RecordingView view(&screen);
    view.SetSitePatch(patch.get());
    view.LoadURL(server.Url("/one.html"));
    ASSERT_TRUE(view.WaitFor("page.loading.finished:"));
    view.GetPage()->ExecuteScript("location.href = 'two.html'");
    ASSERT_TRUE(view.WaitFor("page.url.change:" + server.Url("/two.html")));
    ASSERT_TRUE(RunUntil([&] { return view.Count("page.favicon.get:") == 2; }))
        << ::testing::PrintToString(view.lines);

    for (const auto& [key, code] :
         {std::pair{0xF048, "461"}, {0xF051, "415"}, {0xF042, "403"}, {'a', "65"}}) {
        VTEvent event;
        event.key = key;
        event.type = static_cast<int32_t>(VTEventType::KeyDown);
        view.GetPage()->OnEvent(event);
        event.type = static_cast<int32_t>(VTEventType::KeyUp);
        view.GetPage()->OnEvent(event);
        EXPECT_TRUE(view.WaitFor(std::string("keyup:") + code)) << std::hex << key;
        EXPECT_EQ(view.Last("keydown"), code);
    }

    // PREVIOUS is the application's BACK, and BACK is its history-back key.
    VTEvent previous;
    previous.type = static_cast<int32_t>(VTEventType::KeyDown);
    previous.key = 0xF05B;
    EXPECT_TRUE(view.GetPage()->HandleKeyHooks(previous));
    EXPECT_EQ(previous.key, 0xF048);
    EXPECT_TRUE(view.WaitFor("page.url.history:" + server.Url("/one.html")));
}

// A script run before the page's document shows waits for it, as keys do: it finds the document's own
// functions, not those of the blank page before it.
TEST_F(PageTest, AScriptRunBeforeTheDocumentShowsRunsInIt) {
    server.Page("/greet.js", "function greet() { velto.sendPlatformMessage('greet', document.title); }",
                "application/javascript");
    server.Page("/page.html", R"(<html><head><title>Page</title><script src="greet.js"></script></head>
        <body>page</body></html>)");
    RecordingView view(&screen);
    view.LoadURL(server.Url("/page.html"));
    view.GetPage()->ExecuteScript("greet()");
    EXPECT_TRUE(view.WaitFor("greet:Page")) << ::testing::PrintToString(view.lines);
}

TEST_F(PageTest, AWebViewPaintsItsPageAndAnUnloadedOneWhite) {
    server.Page("/red.html", R"(<body style="margin:0;background:#ff0000"></body>)");
    RecordingView view(&screen, VTRect(10, 10, 200, 100));
    view.Show();
    view.SetPageEventsEnabled(true);
    screen.Render();
    EXPECT_EQ(surface.At(50, 50), 0xFFFFFFFFu);
    view.LoadURL(server.Url("/red.html"));
    ASSERT_TRUE(view.WaitFor("page.loading.finished:"));
    ASSERT_TRUE(RunUntil([&] {
        screen.Render();
        return surface.At(50, 50) == 0xFFFF0000u;
    }));
    EXPECT_EQ(surface.At(5, 5), 0xFF000000u);  // outside the view
}

TEST_F(PageTest, CommandsRunOnTheMainLoopAndMayReplaceThemselves) {
    server.Page("/cmd.html", R"(<body><script>velto.sendPlatformMessage("greet", "hello");
        velto.sendPlatformMessage("greet", "again");</script></body>)");
    RecordingView view(&screen);
    std::vector<std::string> heard;
    view.RegisterCommand("greet", [&](std::string& value) {
        heard.push_back(value);
        view.RegisterCommand("greet", [&](std::string& second) { heard.push_back("new " + second); });
    });
    view.LoadURL(server.Url("/cmd.html"));
    ASSERT_TRUE(RunUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"hello", "new again"}));

    // A task still queued for a view that is gone is dropped.
    auto doomed = std::make_unique<RecordingView>(&screen);
    bool ran = false;
    doomed->RegisterCommand("late", [&](std::string&) { ran = true; });
    doomed->OnPlatformMessage("late", "");
    doomed.reset();
    bool after = false;  // posted tasks run in order: once this one has run, the view's has had its turn
    GMainTask::Instance().PostTask(new VeltoTask("after", [&] { after = true; }));
    ASSERT_TRUE(RunUntil([&] { return after; }));
    EXPECT_FALSE(ran);
}

// The factory of the test's keyboard: a view that the manager shows over the page.
class Keyboard : public VTIMEFactory {
public:
    explicit Keyboard(VTScreen* screen) : m_screen(screen) {}
    VTIMEBase* CreateIME() override {
        if (!m_view) {
            m_view = std::make_unique<VTIMEBase>(&GMainTask::Instance(), m_screen, VTRect(0, 140, 320, 100),
                                                 nullptr);
            m_view->RegisterIMECommands();
        }
        return m_view.get();
    }
    VTIMEBase* View() const { return m_view.get(); }

private:
    VTScreen* m_screen;
    std::unique_ptr<VTIMEBase> m_view;
};

TEST_F(PageTest, TheKeyboardOpensOnATextFieldAndTypesIntoIt) {
    server.Page("/form.html", R"(<body><input id="t" type="text"><script>
        const t = document.getElementById("t");
        t.addEventListener("keydown", e => { if (e.keyCode == 13) velto.sendPlatformMessage("value", t.value); });
        t.focus();</script></body>)");
    Keyboard keyboard(&screen);
    VTIMEManager manager(&keyboard, false, false);
    RecordingView view(&screen);
    view.SetAcceptsIME(true);
    view.SetIMEMethod(&manager);
    view.Show();
    view.LoadURL(server.Url("/form.html"));
    view.SetInputActive(true);
    ASSERT_TRUE(RunUntil([&] { return manager.IsShown(); }));
    ASSERT_NE(keyboard.View(), nullptr);
    EXPECT_TRUE(keyboard.View()->IsVisible());

    keyboard.View()->SetIMEClient(&manager);
    keyboard.View()->OnPlatformMessage("commit-text", "abc");
    ASSERT_TRUE(view.WaitFor("value:abc")) << ::testing::PrintToString(view.lines);
    EXPECT_FALSE(manager.IsShown());
    EXPECT_FALSE(keyboard.View()->IsVisible());
}

// An application's manager: it decides which active inputs open the keyboard, and hears it hidden.
class ChoosingManager : public VTIMEManager {
public:
    ChoosingManager(VTIMEFactory* factory, bool opens)
        : VTIMEManager(factory, false, false), m_opens(opens) {}
    bool NeedShowIME(VTWebView*) override { return m_opens; }
    void OnIMEHide() override {
        ++hidden;
        VTIMEManager::OnIMEHide();
    }
    int hidden = 0;

private:
    bool m_opens;
};

TEST_F(PageTest, TheApplicationDecidesWhetherAnInputTheViewRefusesOpensTheKeyboard) {
    for (bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        Keyboard keyboard(&screen);
        ChoosingManager manager(&keyboard, opens);
        RecordingView view(&screen);  // accepts no input type
        manager.OnIMEActive(&view, true, 3);
        EXPECT_EQ(manager.IsShown(), opens);
        manager.OnIMEActive(&view, false, 3);
        EXPECT_FALSE(manager.IsShown());
        EXPECT_EQ(manager.hidden, 1);
    }
}

TEST_F(PageTest, TheInputMethodForgetsAViewThatIsGone) {
    Keyboard keyboard(&screen);
    VTIMEManager manager(&keyboard, false, true);
    auto view = std::make_unique<RecordingView>(&screen);
    manager.OnIMEActive(view.get(), true, 3);
    EXPECT_EQ(manager.GetClientView(), view.get());
    view.reset();
    EXPECT_EQ(manager.GetClientView(), nullptr);
    manager.SendIMEText("nowhere");
    VTEvent enter;
    enter.type = static_cast<int32_t>(VTEventType::KeyDown);
    enter.key = 13;
    EXPECT_FALSE(manager.OnPreKey(enter));
}

// Parks the page as the applications do, and clears it before it loads again.
class ParkingHandler : public VTPageOOMHandler {
public:
    bool OnPageOOM(VTPage* page) override {
        ++parked;
        page->Stop(false);
        return true;
    }
    bool OnPageOOMChangeURL(VTPage* page) override {
        page->Clear();
        return false;
    }
    int parked = 0;
};

TEST_F(PageTest, AMarkedPageLoadsTheURLItCouldNotFollowInAFreshView) {
    server.Page("/one.html", R"(<body>one</body>)");
    server.Page("/two.html",
                R"(<body>two<script>velto.sendPlatformMessage("arrived", "two")</script></body>)");
    RecordingView view(&screen);
    ParkingHandler handler;
    view.GetPage()->SetOOMHandler(&handler);
    view.SetPageEventsEnabled(true);
    view.LoadURL(server.Url("/one.html"));
    ASSERT_TRUE(view.WaitFor("page.loading.finished:"));
    ASSERT_EQ(view.created, 1);

    view.MarkOOM(true);
    EXPECT_EQ(handler.parked, 1);
    view.GetPage()->ExecuteScript("location.href = 'two.html'");
    ASSERT_TRUE(view.WaitFor("arrived:two")) << ::testing::PrintToString(view.lines);
    EXPECT_FALSE(view.GetPage()->IsOOM());
    EXPECT_EQ(view.created, 2);  // a fresh engine view
    EXPECT_EQ(view.GetPage()->GetCurrentURL(), server.Url("/two.html"));
}

// What the page's own rules make of the engine's reports: one case a rule, each over a page of its own
// with the settings the case names.
class RuleObserver : public VTPageObserver {
public:
    bool OnChangeURL(int, const char*, bool oom) override {
        lines.push_back(std::string("change:") + (oom ? "oom" : "ok"));
        return true;
    }
    void OnScriptCloseWindow() override { lines.push_back("close"); }
    void OnScriptHistoryAction(int steps, bool ok, bool flag) override {
        lines.push_back("history:" + std::to_string(steps) + "," + std::to_string(ok) + "," +
                        std::to_string(flag));
    }
    void OnLoadingFailed(int code, const char*, const char*) override {
        lines.push_back("failed:" + std::to_string(code));
    }
    void OnLoadingStarted() override { ++started; }
    void OnLoadingFinished() override { ++finished; }
    void OnPlatformMessage(const char* name, const char* value) override {
        lines.push_back(std::string("platform:") + name + "=" + value);
    }
    std::vector<std::string> lines;
    int started = 0;
    int finished = 0;
};

TEST_F(PageTest, ThePagesRulesDecideWhatTheEngineReportsBecome) {
    server.Page("/home.html", "<body>home</body>");
    server.Page("/away.html", "<body>away</body>");
    const std::string home = server.Url("/home.html");
    const std::string away = server.Url("/away.html");
    struct Case {
        const char* rule;
        const char* flags;  // members of the application's settings
        std::function<void(VTPage&, RuleObserver&)> act;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a navigation to a javascript URL is refused silently",
         "",
         [&](VTPage& page, RuleObserver&) {
             EXPECT_FALSE(page.OnChangeURL(0, "javascript:void(0)"));
             EXPECT_FALSE(page.OnHistoryLoad("javascript:history.back()"));
             EXPECT_TRUE(page.OnChangeURL(0, (away + "?javascript").c_str()));
         },
         {"change:ok"}},
        {"while out of memory no load failure is told and navigations are held",
         "",
         [&](VTPage& page, RuleObserver&) {
             page.OnLoadingFailed(5, away.c_str(), "lost");
             page.MarkOOM(true);
             page.OnLoadingFailed(5, away.c_str(), "lost");
             EXPECT_FALSE(page.OnChangeURL(0, away.c_str()));
             page.MarkOOM(false);
             page.OnLoadingFailed(302, away.c_str(), "moved");
         },
         {"failed:5", "change:oom"}},
        {"\"fh\" goes home instead of closing, and closes at home",
         R"("fh": true)",
         [&](VTPage& page, RuleObserver& observer) {
             ASSERT_TRUE(page.OnChangeURL(0, away.c_str()));
             const int before = observer.finished;
             page.OnScriptCloseWindow();
             ASSERT_TRUE(RunUntil([&] { return observer.finished > before; }));
             EXPECT_EQ(page.GetCurrentURL(), home);
             page.OnScriptCloseWindow();
         },
         {"change:ok", "close"}},
        {"\"pb\" closes on a script's step back, unless the engine flags it",
         R"("pb": true)",
         [&](VTPage& page, RuleObserver&) {
             page.OnScriptHistoryAction(-1, true, false);
             page.OnScriptHistoryAction(-1, true, true);
         },
         {"close", "history:-1,1,0", "history:-1,1,1"}},
        {"\"pc\" closes only on a failed step back",
         R"("pc": true)",
         [&](VTPage& page, RuleObserver&) {
             page.OnScriptHistoryAction(-1, true, false);
             page.OnScriptHistoryAction(-1, false, false);
             page.OnScriptHistoryAction(1, false, false);
             page.OnScriptHistoryAction(-1, false, true);
         },
         {"history:-1,1,0", "close", "history:-1,0,0", "history:1,0,0", "history:-1,0,1"}},
        {"Back with nowhere to go closes with \"wc\"",
         R"("wc": true)",
         [&](VTPage& page, RuleObserver&) { page.Backward(); },
         {"close"}},
        {"Back with nowhere to go does nothing without \"wc\"",
         "",
         [&](VTPage& page, RuleObserver&) { page.Backward(); },
         {}},
        {"a script's window.close() is told once",
         "",
         [&](VTPage& page, RuleObserver& observer) {
             page.ExecuteScript("window.close(); velto.sendPlatformMessage('after', '')");
             ASSERT_TRUE(RunUntil([&] {
                 return std::count(observer.lines.begin(), observer.lines.end(), "platform:after=") > 0;
             }));
         },
         {"close", "platform:after="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Settings(std::string(R"({"apps": [{"ui": ")") + server.Url("/") + "\"" + (*c.flags ? ", " : "") +
                 c.flags + "}]}");
        RuleObserver observer;
        VTPage page("rules", &observer, 320, 240, 0xFFFFFFFF);
        page.SetSitePatch(patch.get());
        page.Load(home, true);
        ASSERT_TRUE(RunUntil([&] { return observer.finished > 0; }));
        observer.lines.clear();
        c.act(page, observer);
        EXPECT_EQ(observer.lines, c.expected);
    }
}

// A web view tells its page's events only where the settings ask for them ("ld").
TEST_F(PageTest, PageEventsAreToldOnlyWhereTheSettingsAskForThem) {
    server.Page("/quiet.html", "<body><script>velto.sendPlatformMessage('ran', '')</script></body>");
    for (const bool events : {false, true}) {
        SCOPED_TRACE(events ? "\"ld\": true" : "\"ld\": false");
        Settings(std::string(R"({"apps": [{"ui": ")") + server.Url("/") + R"(", "ld": )" +
                 (events ? "true" : "false") + "}]}");
        RecordingView view(&screen);
        view.SetSitePatch(patch.get());
        view.LoadURL(server.Url("/quiet.html"));
        ASSERT_TRUE(view.WaitFor("ran:"));
        EXPECT_EQ(view.Last("page.loading.enabled"), events ? "true" : "false");
        ASSERT_TRUE(RunUntil([&] { return view.finishedLoads > 0; }));
        EXPECT_EQ(view.Saw("page.loading.started:"), events);
        EXPECT_EQ(view.Saw("page.loading.finished:"), events);
    }
}

}  // namespace
