// The system's script objects in real pages: the DRM agent, the home, cache and AirPlay objects and the
// demo object, resolved through the process's factory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTest.h"
#include "cehtml/ObjectHandler.h"
#include "device/VeltoAirPlayer.h"
#include "display/VTScreen.h"
#include "support/display/MemorySurface.h"
#include "web/VTWebView.h"

namespace {

using enginetest::RunUntil;

// The customer library is opened when the factory is first made.
const bool kPlugin = (setenv("VELTO_PLUGIN_PATCH", TEST_PLUGIN, 1), true);

class RecordingView : public VTWebView {
public:
    explicit RecordingView(VTScreen* screen)
        : VTWebView("objects", screen, VTRect(0, 0, 320, 240), nullptr, 0xFFFFFFFF, 1) {}
    void OnPlatformMessage(const char* name, const char* value) override {
        messages.push_back(std::string(name) + "=" + value);
    }
    bool WaitFor(const std::string& message) {
        return RunUntil(
            [&] { return std::find(messages.begin(), messages.end(), message) != messages.end(); });
    }
    std::vector<std::string> messages;
};

class ObjectsTest : public ::testing::Test {
protected:
    ObjectsTest() : surface(320, 240), screen(&surface) {
        webview_install_plugin_factory(nullptr, GetObjectHandler());
    }
    ~ObjectsTest() override { webview_install_plugin_factory(nullptr, nullptr); }

    void Open(const std::string& body) {
        server.Page("/objects.html", "<html><body>" + body + "</body></html>");
        view.LoadURL(server.Url("/objects.html"));
    }

    enginetest::Server server;
    test::MemorySurface surface;
    VTScreen screen;
    RecordingView view{&screen};
};

constexpr const char* kInitiator =
    "<PlayReadyInitiator><LicenseServerUriOverride><LA_URL>http://127.0.0.1/licence</LA_URL>"
    "</LicenseServerUriOverride></PlayReadyInitiator>";

TEST_F(ObjectsTest, TheDrmAgentAnswersThroughItsPagesContext) {
    Open(std::string(R"(<object id="a" type="application/oipfDrmAgent"></object>
        <object id="b" type="application/oipfdrmagent"></object><script>
        const [a, b] = [document.getElementById("a"), document.getElementById("b")];
        const report = (name) => (id, text, code) =>
            velto.sendPlatformMessage(name, id + "|" + code + "|" + (text.indexOf("<DRM_RESULT>0<") >= 0));
        a.onDRMMessageResult = report("a");
        b.addEventListener("DRMMessageResult", (e) => velto.sendPlatformMessage("b", e.detail.join("|")));
        a.sendDRMMessage("application/vnd.ms-playready.initiator+xml", ")") +
         kInitiator + R"(", "urn:dvb:casystemid:19219");
        b.sendDRMMessage("application/vnd.ms-playready.initiator+xml", "x", "urn:nothing");
        b.sendDRMMessage("only two", "arguments");
        </script>)");
    EXPECT_TRUE(view.WaitFor("a=0|0|true")) << ::testing::PrintToString(view.messages);
    EXPECT_TRUE(view.WaitFor("b=1||1")) << ::testing::PrintToString(view.messages);
}

TEST_F(ObjectsTest, TheHomeDemoAndCacheObjectsAnswerThePage) {
    Open(R"(<object id="h" type="velto/home"></object><object id="m" type="velto/mantis-838"></object>
        <object id="c" type="velto/cache"></object><script>
        const h = document.getElementById("h"), m = document.getElementById("m"), c = document.getElementById("c");
        c.whitelist = "http://127.0.0.1/a/,,http://127.0.0.1/b/";
        velto.sendPlatformMessage("home", h.VeltoVersion + "|" + typeof h.MacAdress + "|" + h.RemoveCache(1));
        velto.sendPlatformMessage("demo", m.sound + "|" + m.picture);
        </script>)");
    ASSERT_TRUE(RunUntil([&] { return view.messages.size() >= 2; }))
        << ::testing::PrintToString(view.messages);
    const std::string home = view.messages[0];
    EXPECT_EQ(home.rfind("home=velto.79-", 0), 0u) << home;
    EXPECT_EQ(home.substr(home.size() - 17), "|string|undefined") << home;
    EXPECT_EQ(view.messages[1], "demo=sound_demo|picture_demo");
}

TEST_F(ObjectsTest, TheAirPlayObjectReportsEachChangeOfThePlayState) {
    Open(R"(<object id="p" type="velto/airplay"></object><script>
        const p = document.getElementById("p");
        p.onPlayStateChange = (state) => velto.sendPlatformMessage("state", String(state));
        velto.sendPlatformMessage("play", String(p.play()));
        </script>)");
    ASSERT_TRUE(view.WaitFor("play=true")) << ::testing::PrintToString(view.messages);
    SetAirPlayState('5');
    EXPECT_TRUE(view.WaitFor("state=5")) << ::testing::PrintToString(view.messages);
}

TEST_F(ObjectsTest, RemoveCacheForgetsCookiesAndStorage) {
    server.Page("/set.html", R"(<html><body><object id="h" type="velto/home"></object><script>
        document.cookie = "kept=yes; max-age=3600";
        localStorage.setItem("kept", "yes");
        velto.sendPlatformMessage("set", document.cookie + "|" + localStorage.getItem("kept"));
        </script></body></html>)");
    server.Page("/read.html", R"(<html><body><script>
        velto.sendPlatformMessage("read", document.cookie + "|" + localStorage.getItem("kept"));
        </script></body></html>)");
    view.LoadURL(server.Url("/set.html"));
    ASSERT_TRUE(view.WaitFor("set=kept=yes|yes")) << ::testing::PrintToString(view.messages);
    view.ExecuteScript(
        "velto.sendPlatformMessage('removed', String(document.getElementById('h').RemoveCache()))");
    ASSERT_TRUE(view.WaitFor("removed=true"));
    // The engine clears after the call has returned: read again until it has.
    EXPECT_TRUE(RunUntil([&] {
        view.messages.clear();
        view.LoadURL(server.Url("/read.html"));
        return RunUntil([&] { return !view.messages.empty() && view.messages.back().rfind("read=", 0) == 0; },
                        5) &&
               view.messages.back() == "read=|null";
    })) << ::testing::PrintToString(view.messages);
}

TEST_F(ObjectsTest, TheCustomerLibraryAnswersTheTypesItKnows) {
    Open(R"(<object id="p" type="test/plugin"></object><object id="q" type="test/unknown"></object><script>
        const p = document.getElementById("p");
        p.onLater = (text) => velto.sendPlatformMessage("later", text);
        velto.sendPlatformMessage("answer", String(p.answer) + "|" + String(document.getElementById("q").answer));
        p.later();
        </script>)");
    EXPECT_TRUE(view.WaitFor("answer=42|undefined")) << ::testing::PrintToString(view.messages);
    EXPECT_TRUE(view.WaitFor("later=from the main loop")) << ::testing::PrintToString(view.messages);
}

}  // namespace
