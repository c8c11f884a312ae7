#include <glib.h>

#include <string>

#include "EngineTest.h"

using namespace enginetest;

namespace {

class Api : public ::testing::Test {
protected:
    void SetUp() override {
        server.Page("/page", Html("page"));
        ASSERT_NE(view.get(), nullptr);
    }
    // Runs `expression` in the page (it may be a promise) and answers what it gave, as text.
    std::string Ask(const std::string& expression) {
        view.events.clear();
        webview_execute(view.get(), ("Promise.resolve(" + expression +
                                     ").then((v) => velto.sendPlatformMessage('answer', String(v)))")
                                        .c_str());
        return RunUntil([&] { return view.Message("answer") != "<none>"; }, 10) ? view.Message("answer")
                                                                                : "<no answer>";
    }
    std::string Home(const std::string& name) const { return std::string(getenv("VELTO_HOME")) + "/" + name; }

    Server server;
    View view;
};

TEST_F(Api, TheOwnersDataComesBackFromItsView) {
    EXPECT_EQ(webview_get_private(view.get(), 0), &view);
    EXPECT_EQ(webview_get_private(view.get(), 1), nullptr);
    EXPECT_EQ(webview_get_private(nullptr, 0), nullptr);
    EXPECT_EQ(webview_backward(view.get()), 0) << "no history yet";
    EXPECT_EQ(webview_forward(view.get()), 0);
    EXPECT_EQ(webview_execute(nullptr, "1"), 0);
}

TEST_F(Api, UserAgentAndLanguageReachThePage) {
    webview_set_useragent(view.get(), "TestAgent/1.0");
    webview_set_useragent_suffix(view.get(), "----Suffix");
    webview_set_language(view.get(), "de-DE");
    ASSERT_TRUE(view.Load(server.Url("/page")));
    EXPECT_EQ(Ask("navigator.userAgent"), "TestAgent/1.0 ----Suffix");
    EXPECT_EQ(Ask("navigator.language"), "de-DE");
}

TEST_F(Api, AUserStyleSheetAppliesFromTheNextLoad) {
    ASSERT_TRUE(g_file_set_contents(Home("user.css").c_str(), "body { background: #00ff00 !important }", -1,
                                    nullptr));
    webview_set_user_css(view.get(), Home("user.css").c_str());
    ASSERT_TRUE(view.Load(server.Url("/page")));
    EXPECT_TRUE(RunUntil([&] { return view.Pixel(300, 200) == 0xFF00FF00u; }));
    webview_set_user_css(view.get(), "");
    ASSERT_TRUE(view.Load(server.Url("/page")));
    EXPECT_TRUE(RunUntil([&] { return view.Pixel(300, 200) == 0xFFFFFFFFu; }));
}

TEST_F(Api, NetworkInformationAndBatteryAreWhatTheOwnerLastTold) {
    webview_update_battery_status(view.get(), 1, 0, 0, 40);
    ASSERT_TRUE(view.Load(server.Url("/page")));
    webview_update_network_connection(view.get(), "wifi", 12.5);
    EXPECT_EQ(Ask("navigator.connection.type + ' ' + navigator.connection.downlink"), "wifi 12.5");
    EXPECT_EQ(Ask("navigator.getBattery().then((b) => b.charging + ' ' + b.level)"), "true 0.4");
}

TEST_F(Api, WithTheNetworkOffRemoteLoadsFailAndLocalFilesStillLoad) {
    int requests = 0;
    webview_network_set_callback(&requests, [](void* count) {
        ++*static_cast<int*>(count);
        return 0;
    });
    ASSERT_TRUE(view.Load(server.Url("/page")));
    EXPECT_GT(requests, 0);

    webview_network_set_enabled(0);
    ASSERT_TRUE(g_file_set_contents(Home("local.html").c_str(), Html("local").c_str(), -1, nullptr));
    view.events.clear();
    ASSERT_TRUE(view.Load(server.Url("/page")));
    EXPECT_EQ(view.Count("failed:"), 1u);
    view.events.clear();
    ASSERT_TRUE(view.Load("file://" + Home("local.html")));
    EXPECT_EQ(view.Count("failed:"), 0u);
    EXPECT_EQ(Ask("fetch('" + server.Url("/page") + "').then(() => 'fetched', () => 'refused')"), "refused");

    webview_network_set_enabled(1);
    webview_network_set_callback(nullptr, nullptr);
    view.events.clear();
    ASSERT_TRUE(view.Load(server.Url("/page")));
    EXPECT_EQ(view.Count("failed:"), 0u);
}

}  // namespace
