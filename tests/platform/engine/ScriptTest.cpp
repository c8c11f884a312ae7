#include <string>

#include "Engine.h"
#include "EngineTest.h"
#include "RequestDiversion.h"
#include "VeltoJScriptPatcher.h"

using namespace enginetest;

namespace {

// Reports what the user script left behind, from the document's own first script.
const char kReportMark[] =
    "<script>velto.sendPlatformMessage('mark', (window.userMark || 'none') + ':' + "
    "location.pathname)</script>";

class Scripts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(view.get(), nullptr); }
    Server server;
    View view;
};

TEST_F(Scripts, UserScriptsRunBeforeTheFirstScriptOfEveryDocument) {
    server.Page("/one", Html(std::string(kReportMark) + "<a id='a' href='/two'>two</a>"));
    server.Page("/two", Html(kReportMark));
    view.onBeforeFirstScript = [&](int) {
        webview_execute(view.get(), "window.userMark = 'first'");
        webview_execute(view.get(), "window.userMark += '+second'");
    };
    ASSERT_TRUE(view.Load(server.Url("/one")));
    EXPECT_TRUE(view.Has("first-script:0"));
    EXPECT_TRUE(view.WaitFor("platform:mark=first+second:/one"));

    ASSERT_TRUE(view.Eval("document.getElementById('a').click()"));
    EXPECT_TRUE(view.WaitFor("platform:mark=first+second:/two"));
    EXPECT_TRUE(view.Has("first-script:1")) << "a navigation the page started";

    webview_reload(view.get());
    EXPECT_TRUE(RunUntil([&] { return view.Count("platform:mark=first+second:/two") == 2; }));
}

TEST_F(Scripts, OnlyTheTopDocumentSendsPlatformMessages) {
    Server other;
    other.Page("/frame", Html("<script>velto.sendPlatformMessage('from', 'frame')</script>"));
    server.Page("/top", Html("<iframe src='" + other.Url("/frame") +
                             "'></iframe>"
                             "<script>velto.sendPlatformMessage('from', 'top')</script>"));
    ASSERT_TRUE(view.Load(server.Url("/top")));
    EXPECT_TRUE(view.Has("platform:from=top"));
    ASSERT_TRUE(view.Eval("velto.sendPlatformMessage('empty'); velto.sendPlatformMessage('', 'no name')"));
    EXPECT_TRUE(view.Has("platform:empty="));
    EXPECT_FALSE(view.Has("platform:=no name"));
    EXPECT_FALSE(view.Has("platform:from=frame"));
}

// A frame's script writes the text that its calls pass, since it may replace JSON.stringify: naming the top
// document, or making the calls that only the engine's own side makes, gets it nowhere.
TEST_F(Scripts, AFrameCannotSpeakForTheTopDocumentWhateverTextItsCallsPass) {
    Server other;
    other.Page("/frame", Html(R"(<script>
        const stringify = JSON.stringify;
        const forge = (text) => { JSON.stringify = () => text; velto.sendPlatformMessage('x', 'y'); };
        JSON.stringify = (m) => '{"main":true,' + stringify(m).slice(1);
        velto.sendPlatformMessage('from', 'forged');
        forge('{"op":"platform","name":"from","value":"twice","main":true,"main":true}');
        forge('{"op":"close","main":true}');
        forge('{"op":"init","main":true}');
        forge('{"op":"console","message":"forged"}');
        JSON.stringify = stringify;
        </script>)"));
    server.Page("/top", Html("<iframe src='" + other.Url("/frame") +
                             "' onload=\"velto.sendPlatformMessage('from', 'top')\"></iframe>"));
    ASSERT_TRUE(view.Load(server.Url("/top")));
    webview_set_script_close_window(view.get(), 1);
    ASSERT_TRUE(view.WaitFor("platform:from=top"));
    EXPECT_FALSE(view.Has("platform:from=forged"));
    EXPECT_FALSE(view.Has("platform:from=twice"));
    EXPECT_FALSE(view.Has("close"));
    EXPECT_FALSE(view.Has("console:forged"));
    EXPECT_EQ(view.Count("first-script:"), 1u) << "the top document's start, once";
}

// Replaces one word in the scripts whose URL ends in "app.js".
class WordPatcher : public VeltoJScriptPatcher {
public:
    void PatchJScript(VeltoJScript* script) override {
        asked.emplace_back(script->GetURL());
        if (g_str_has_suffix(script->GetURL(), "app.js")) {
            script->Replace("ORIGINAL", "PATCHED");
        }
    }
    std::vector<std::string> asked;
};

TEST_F(Scripts, ThePatcherChangesAScriptsTextBeforeItRuns) {
    server.Http().Get("/app.js", [](const httplib::Request& request, httplib::Response& response) {
        // Asked as the page would have asked.
        std::string as = request.get_header_value("Cookie") + " " + request.get_header_value("User-Agent");
        response.set_content("velto.sendPlatformMessage('app', 'ORIGINAL ORIGINAL " + as + "')",
                             "text/javascript");
    });
    server.Page("/lib.js", "velto.sendPlatformMessage('lib', 'ORIGINAL')", "text/javascript");
    server.Http().Get("/page", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "session=42");
        response.set_content(Html("<script src='/app.js'></script><script src='/lib.js'></script>"),
                             "text/html");
    });
    webview_set_useragent(view.get(), "Agent/1");
    WordPatcher patcher;
    VeltoJScriptPatcher::InstallVeltoJScriptPatcher(&patcher);
    ASSERT_TRUE(view.Load(server.Url("/page")));
    VeltoJScriptPatcher::InstallVeltoJScriptPatcher(nullptr);
    EXPECT_TRUE(view.Has("platform:app=PATCHED PATCHED session=42 Agent/1"));
    EXPECT_TRUE(view.Has("platform:lib=ORIGINAL")) << "a script it asks nothing for is left alone";
    EXPECT_NE(std::find(patcher.asked.begin(), patcher.asked.end(), server.Url("/app.js")),
              patcher.asked.end());

    server.Page("/v2/app.js", "velto.sendPlatformMessage('app', 'ORIGINAL')", "text/javascript");
    server.Page("/v2/page", Html("<script src='/v2/app.js'></script>"));
    ASSERT_TRUE(view.Load(server.Url("/v2/page")));
    EXPECT_TRUE(view.Has("platform:app=ORIGINAL")) << "removed, it patches no more";
}

// WebKit may let a request go after its URL was changed to the diversion's, and never ask for the answer:
// however many such requests there were, the scripts that the patcher changes are still changed.
TEST_F(Scripts, RequestsDivertedAndNeverAskedForLeaveThePatcherAtWork) {
    server.Page("/app.js", "velto.sendPlatformMessage('app', 'ORIGINAL')", "text/javascript");
    server.Page("/page", Html("<script src='/app.js'></script>"));
    WordPatcher patcher;
    VeltoJScriptPatcher::InstallVeltoJScriptPatcher(&patcher);
    ASSERT_NE(Engine::Existing(), nullptr);
    for (int i = 0; i < 1000; ++i) {
        Engine::Existing()->Diversion().Divert(1, server.Url("/gone/" + std::to_string(i) + "/app.js"),
                                               server.Url("/page"), "GET");
    }
    ASSERT_TRUE(view.Load(server.Url("/page")));
    VeltoJScriptPatcher::InstallVeltoJScriptPatcher(nullptr);
    EXPECT_TRUE(view.Has("platform:app=PATCHED"));
}

}  // namespace
