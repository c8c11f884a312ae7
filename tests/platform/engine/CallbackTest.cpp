#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "EngineTest.h"
#include "support/RefusedPort.h"

using namespace enginetest;

namespace {

// The position of the first event that equals `event`, or the number of events.
size_t IndexOf(const View& view, const std::string& event) {
    return std::find(view.events.begin(), view.events.end(), event) - view.events.begin();
}

class Callbacks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(view.get(), nullptr); }
    Server server;
    View view;
};

TEST_F(Callbacks, ALoadReportsStartProgressTitleFaviconAndFinishInOrder) {
    server.Page("/icon", Html("<p style='height:2000px'>tall</p>",
                              "<title>With icon</title><link rel='icon' href='/i.png'>"));
    server.Page("/plain", Html("plain", "<title>No icon</title>"));
    ASSERT_TRUE(view.Load(server.Url("/icon")));
    EXPECT_LT(IndexOf(view, "started"), IndexOf(view, "progress"));
    EXPECT_LT(IndexOf(view, "title:With icon"), IndexOf(view, "favicon:" + server.Url("/i.png")));
    EXPECT_LT(IndexOf(view, "favicon:" + server.Url("/i.png")), IndexOf(view, "finished"));
    EXPECT_EQ(view.Count("favicon:"), 1u);
    EXPECT_TRUE(RunUntil([&] { return view.Count("resized:320x") > 0; })) << "the document's size";
    EXPECT_EQ(view.Count("url:"), 0u) << "a load of the owner's is no navigation of the page";

    view.events.clear();
    ASSERT_TRUE(view.Load(server.Url("/plain")));
    EXPECT_LT(IndexOf(view, "title:No icon"), IndexOf(view, "favicon:"));
    EXPECT_EQ(view.Count("favicon:"), 1u);
}

TEST_F(Callbacks, AnUnreachableAddressFailsTheLoad) {
    const test::RefusedPort refused;
    const std::string url = refused.Url("/");
    ASSERT_TRUE(view.Load(url));
    EXPECT_TRUE(view.Has("failed:" + std::to_string(WEBVIEW_ERROR_NETWORK) + ":" + url));
    EXPECT_EQ(view.Count("favicon:"), 0u);
    EXPECT_EQ(view.Count("finished"), 1u);

    for (const char* bad : {"nonsense:page", "file:///no/such/file.html"}) {
        view.events.clear();
        ASSERT_TRUE(view.Load(bad)) << bad;
        EXPECT_EQ(view.Count("failed:"), 1u) << bad;
    }
}

// Holds back the answers of a server until it is opened, or goes.
class Gate {
public:
    ~Gate() { Open(); }
    void Open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_opened.wait_for(lock, std::chrono::seconds(30), [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

TEST_F(Callbacks, AStoppedLoadEndsWithoutTitleOrIcon) {
    auto gate = std::make_shared<Gate>();
    server.Http().Get("/slow", [gate](const httplib::Request&, httplib::Response& response) {
        gate->Wait();
        response.set_content(Html("slow", "<title>Slow</title>"), "text/html");
    });
    webview_loadurl(view.get(), server.Url("/slow").c_str());
    ASSERT_TRUE(view.WaitFor("started"));
    webview_stop(view.get());
    EXPECT_TRUE(view.WaitFor("finished"));
    gate->Open();
    EXPECT_EQ(view.Count("favicon:"), 0u);
    EXPECT_EQ(view.Count("title:"), 0u);
    EXPECT_EQ(view.Count("failed:"), 0u);
}

TEST_F(Callbacks, NavigationsRedirectsAndHistoryStepsAreReportedAndMayBeRefused) {
    server.Page("/one",
                Html("<a id='a' href='/two'>two</a><a id='blank' href='/two' target='_blank'>new</a>"));
    server.Page("/two", Html("two"));
    server.Page("/three", Html("three"));
    server.Http().Get("/moved", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(server.Url("/three"));
    });
    ASSERT_TRUE(view.Load(server.Url("/one")));
    ASSERT_TRUE(view.Eval("document.getElementById('a').click()"));
    ASSERT_TRUE(RunUntil([&] { return view.Count("finished") == 2; }));
    EXPECT_TRUE(view.Has("url:" + std::to_string(WEBVIEW_NAV_LINK) + ":" + server.Url("/two")));

    ASSERT_EQ(webview_backward(view.get()), 1);
    EXPECT_TRUE(view.WaitFor("history:" + server.Url("/one")));
    ASSERT_TRUE(RunUntil([&] { return view.Count("finished") == 3; }));

    ASSERT_TRUE(view.Eval("history.forward()"));
    EXPECT_TRUE(view.WaitFor("script-history:1:1:0"));
    ASSERT_TRUE(RunUntil([&] { return view.Count("finished") == 4; }));

    ASSERT_TRUE(view.Load(server.Url("/moved")));
    EXPECT_TRUE(view.Has("redirect:" + server.Url("/three")));
    ASSERT_TRUE(view.Eval("history.go(-7)"));
    EXPECT_TRUE(view.WaitFor("script-history:-7:0:0"));

    ASSERT_TRUE(view.Load(server.Url("/one")));
    size_t before = view.Count("finished");
    ASSERT_TRUE(view.Eval("document.getElementById('blank').focus()"));
    view.Key(13, "\r");  // a viewer's own action may open a window
    EXPECT_TRUE(view.WaitFor("url:" + std::to_string(WEBVIEW_NAV_NEW_WINDOW) + ":" + server.Url("/two")));
    ASSERT_TRUE(RunUntil([&] { return view.Count("finished") == before + 1; })) << "in the same view";

    view.refuseNavigations = true;
    ASSERT_TRUE(view.Eval("location.href = '/three'"));
    EXPECT_TRUE(view.WaitFor("url:" + std::to_string(WEBVIEW_NAV_OTHER) + ":" + server.Url("/three")));
    RunFor(0.5);
    ASSERT_TRUE(view.Eval("velto.sendPlatformMessage('at', location.pathname)"));
    EXPECT_EQ(view.Message("at"), "/two");
}

TEST_F(Callbacks, ScriptDialogsConsoleCursorCloseAndNetworkInformationReachTheOwner) {
    server.Page("/page",
                Html("<a id='a' href='/x' style='display:block;height:100px'>link</a><input id='i'>"));
    ASSERT_TRUE(view.Load(server.Url("/page")));
    view.confirmAnswer = false;
    ASSERT_TRUE(view.Eval(R"(
        alert('hello');
        const answers = [confirm('sure?'), prompt('name?', 'tv')];
        console.log('answers ' + answers.join(','));
        navigator.connection.type;
        window.close())"));
    EXPECT_TRUE(view.Has("alert:hello"));
    EXPECT_TRUE(view.Has("confirm:sure?"));
    EXPECT_TRUE(view.Has("prompt:name?|tv"));
    EXPECT_TRUE(view.WaitFor("console:answers false,tv"));
    EXPECT_TRUE(view.Has("netinfo:1"));
    EXPECT_TRUE(view.Has("close"));

    webview_mouse_event(view.get(), WEBVIEW_MOUSE_MOVE, 0, 10, 50);
    EXPECT_TRUE(view.WaitFor("cursor:" + std::to_string(WEBVIEW_CURSOR_HAND)));

    ASSERT_TRUE(view.Eval("document.getElementById('i').focus()"));
    EXPECT_TRUE(view.WaitFor("ime:1:" + std::to_string(WEBVIEW_INPUT_TEXT)));
    ASSERT_TRUE(view.Eval("document.getElementById('i').blur()"));
    EXPECT_TRUE(view.WaitFor("ime:0:0"));

    webview_set_script_close_window(view.get(), 0);
    view.events.clear();
    ASSERT_TRUE(view.Eval("window.close()"));
    EXPECT_FALSE(view.Has("close"));
}

}  // namespace

// TV pages are XHTML served under types of their own, which WebKit doesn't show by itself.
TEST_F(Callbacks, DocumentsOfTheTvTypesAreShownAsXhtmlFromTheirOneResponse) {
    const std::string page =
        "<?xml version='1.0' encoding='utf-8'?>\n"
        "<!DOCTYPE html PUBLIC '-//W3C//DTD XHTML 1.0 Strict//EN' "
        "'http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd'>\n"
        "<html xmlns='http://www.w3.org/1999/xhtml'><head><title>TV page</title>"
        "<script type='text/javascript'>//<![CDATA[\n"
        "window.onload = function () { velto.sendPlatformMessage('ran', location.href + ' ' + "
        "document.cookie + ' ' + document.getElementById('t').textContent); };\n"
        "//]]></script></head><body><p id='t'>caf\xc3\xa9</p><a id='a' href='/plain'>on</a></body></html>";
    std::atomic<int> requests{0};
    int served = 0;
    for (const char* type :
         {"application/vnd.hbbtv.xhtml+xml", "application/ce-html+xml", "application/xhtml+xml"}) {
        SCOPED_TRACE(type);
        const std::string path = "/tv" + std::to_string(++served);
        server.Http().Get(path, [&, type](const httplib::Request&, httplib::Response& response) {
            ++requests;
            response.set_header("Set-Cookie", "tv=1");
            response.set_content(page, std::string(type) + "; charset=utf-8");
        });
        server.Page("/plain", Html("plain"));
        view.events.clear();
        requests = 0;
        ASSERT_TRUE(view.Load(server.Url(path)));
        ASSERT_TRUE(view.WaitFor("platform:ran=" + server.Url(path) + " tv=1 caf\xc3\xa9"));
        EXPECT_TRUE(view.WaitFor("title:TV page"));
        EXPECT_EQ(requests, 1) << "the document comes from the response the engine asked for";
        EXPECT_EQ(view.Count("started"), 1u);
        EXPECT_EQ(view.Count("finished"), 1u);
        EXPECT_EQ(view.Count("failed:"), 0u);

        ASSERT_TRUE(view.Eval("document.getElementById('a').click()"));
        EXPECT_TRUE(view.WaitFor("url:" + std::to_string(WEBVIEW_NAV_LINK) + ":" + server.Url("/plain")))
            << "its links are the page's own navigations";
        ASSERT_TRUE(RunUntil([&] { return view.Count("finished") == 2; }));
    }
}

TEST_F(Callbacks, ATypedDocumentCutShortFailsTheLoadOnce) {
    server.Http().Get("/cut", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            4096, "application/vnd.hbbtv.xhtml+xml", [](size_t, size_t, httplib::DataSink& sink) {
                sink.write("<?xml version='1.0'?><html xmlns='http://www.w3.org/1999/xhtml'>", 62);
                return false;  // the connection drops
            });
    });
    ASSERT_TRUE(view.Load(server.Url("/cut")));
    EXPECT_TRUE(RunUntil([&] { return view.Count("finished") == 1; }));
    EXPECT_EQ(view.Count("failed:" + std::to_string(WEBVIEW_ERROR_NETWORK) + ":" + server.Url("/cut")), 1u);
    EXPECT_EQ(view.Count("started"), 1u);
    EXPECT_EQ(view.Count("title:"), 0u);
}
