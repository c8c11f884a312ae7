// The media elements of pages over a recording player factory: what a page sees of <video> and <audio>,
// and what their players are asked.
#include <algorithm>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "EngineTest.h"
#include "VeltoPlayer.h"

using namespace enginetest;

namespace {

class FakeFactory;

// Records every request; the test sends its notifications from a thread of its own, as a player would.
class FakePlayer : public VeltoPlayer {
public:
    FakePlayer(FakeFactory& factory, VeltoClient* client, int serial)
        : m_factory(factory), m_client(client), m_serial(serial) {}
    ~FakePlayer() override;
    bool load(const std::string& url) override { return Log("load:" + url); }
    bool play() override { return Log("play"); }
    bool pause() override { return Log("pause"); }
    bool resume() override { return Log("resume"); }
    bool stop() override { return Log("stop"); }
    bool setWindow(int x, int y, int w, int h) override {
        return Log("window:" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                   std::to_string(h));
    }
    bool setVolume(double volume) override { return Log("volume:" + Number(volume)); }
    bool setMute(bool mute) override { return Log(std::string("mute:") + (mute ? "1" : "0")); }
    bool setHint(bool) override { return true; }
    bool setPosition(double seconds) override { return Log("seek:" + Number(seconds)); }
    VeltoClient* Client() const { return m_client; }
    int Serial() const { return m_serial; }

    static std::string Number(double value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }

private:
    bool Log(const std::string& call);
    FakeFactory& m_factory;
    VeltoClient* m_client;
    int m_serial;
};

class FakeFactory : public VeltoPlayerFactory {
public:
    void GetSupportedTypes(std::vector<std::string>& types) override {
        types.insert(types.end(), {"video/mp4", "audio/mpeg", "application/vnd.apple.mpegurl"});
    }
    VeltoPlayer* CreatePlayer(VeltoClient* client) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto* player = new FakePlayer(*this, client, ++m_made);
        m_live.push_back(player);
        return player;
    }
    void Log(int serial, const std::string& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::to_string(serial) + ":" + call);
    }
    void Gone(FakePlayer* player) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_live.erase(std::find(m_live.begin(), m_live.end(), player));
    }
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    bool Called(const std::string& call) {
        std::vector<std::string> calls = Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    size_t Live() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_live.size();
    }
    /// Sends from another thread to the client of the player made `serial`-th.
    template <typename Send>
    void Notify(int serial, Send send) {
        VeltoClient* client = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (FakePlayer* player : m_live) {
                if (player->Serial() == serial) {
                    client = player->Client();
                }
            }
        }
        ASSERT_NE(client, nullptr) << "no live player " << serial;
        std::thread([&] { send(*client); }).join();
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::vector<FakePlayer*> m_live;
    int m_made = 0;
    friend class FakePlayer;
};

FakePlayer::~FakePlayer() {
    Log("delete");
    m_factory.Gone(this);
}

bool FakePlayer::Log(const std::string& call) {
    m_factory.Log(m_serial, call);
    return true;
}

// Each event of the listed names reaches the test as the platform message "ev" with the element's id.
constexpr char kRecorder[] = R"(<script>
    const names = ['loadstart', 'durationchange', 'loadedmetadata', 'loadeddata', 'canplay', 'canplaythrough',
                   'play', 'playing', 'timeupdate', 'pause', 'seeking', 'seeked', 'volumechange', 'waiting',
                   'ended', 'error', 'emptied', 'abort'];
    function record(element, label) {
        for (const name of names) element.addEventListener(name, () => velto.sendPlatformMessage('ev', label + ':' + name));
        return element;
    }
    function say(name, value) { velto.sendPlatformMessage(name, String(value)); }
    </script>)";

class MediaElementTest : public ::testing::Test {
protected:
    void SetUp() override { InstallVeltoPlayerFactory(&factory); }
    void TearDown() override { InstallVeltoPlayerFactory(nullptr); }

    /// The events of `label` in order, without timeupdate unless asked.
    std::vector<std::string> Events(View& view, const std::string& label, bool timeupdates = false) {
        std::vector<std::string> out;
        const std::string prefix = "platform:ev=" + label + ":";
        for (const std::string& line : view.events) {
            if (line.compare(0, prefix.size(), prefix) == 0) {
                std::string name = line.substr(prefix.size());
                if (timeupdates || name != "timeupdate") {
                    out.push_back(name);
                }
            }
        }
        return out;
    }
    bool WaitForCall(const std::string& call) {
        return RunUntil([&] { return factory.Called(call); });
    }

    FakeFactory factory;
    Server server;
};

TEST_F(MediaElementTest, PlaysMarkupThroughTheFactoryWithTheEventsInTheirOrder) {
    server.Page("/video.html", Html(std::string(kRecorder) + R"(
        <video id="v" src="clip.mp4" autoplay width="200" height="100"></video>
        <script>record(document.getElementById('v'), 'v');</script>)"));
    View view;
    ASSERT_TRUE(view.Load(server.Url("/video.html")));
    ASSERT_TRUE(WaitForCall("1:load:" + server.Url("/clip.mp4")));
    factory.Notify(1, [](VeltoClient& c) {
        c.notifyMetaReady(320, 240, 2.5, true, true);
        c.notifyBuffered();
    });
    ASSERT_TRUE(view.WaitFor("platform:ev=v:canplaythrough"));
    EXPECT_EQ(Events(view, "v"),
              (std::vector<std::string>{"loadstart", "durationchange", "loadedmetadata", "loadeddata",
                                        "canplay", "play", "playing", "canplaythrough"}));
    EXPECT_TRUE(WaitForCall("1:play"));
    EXPECT_TRUE(WaitForCall("1:window:0,0,200,100"));
    ASSERT_TRUE(
        view.Eval("const v = document.getElementById('v');"
                  "say('state', [v.readyState, v.duration, v.paused, v.videoWidth, v.currentSrc].join())"));
    EXPECT_EQ(view.Message("state"), "4,2.5,false,320," + server.Url("/clip.mp4"));
}

// The picture shows through the page at the element's place; what the page draws above it stays.
TEST_F(MediaElementTest, CutsAHoleForThePictureThatFollowsTheElementAndKeepsWhatLiesAbove) {
    server.Page("/hole.html", Html(R"html(
        <video id="v" src="clip.mp4" autoplay style="position:absolute;left:40px;top:20px;width:160px;height:120px"></video>
        <div style="position:absolute;left:60px;top:40px;width:40px;height:40px;background:#ff0000"></div>
        <div style="position:absolute;left:120px;top:40px;width:40px;height:40px;background:rgba(0,0,255,0.5)"></div>)html",
                                   "<style>body{background:#ffffff}</style>"));
    View view;
    ASSERT_TRUE(view.Load(server.Url("/hole.html")));
    ASSERT_TRUE(WaitForCall("1:load:" + server.Url("/clip.mp4")));
    factory.Notify(1, [](VeltoClient& c) { c.notifyMetaReady(320, 240, 2, true, false); });
    ASSERT_TRUE(WaitForCall("1:window:40,20,160,120"));
    ASSERT_TRUE(RunUntil([&] { return view.Pixel(180, 120) == 0; })) << std::hex << view.Pixel(180, 120);
    EXPECT_EQ(view.Pixel(80, 60), 0xFFFF0000u);
    const uint32_t half = view.Pixel(140, 60);
    EXPECT_NEAR(static_cast<int>(half >> 24), 128, 4) << std::hex << half;
    EXPECT_EQ(view.Pixel(20, 10), 0xFFFFFFFFu);
    EXPECT_EQ(view.Pixel(210, 130), 0xFFFFFFFFu);

    ASSERT_TRUE(view.Eval("document.getElementById('v').style.left = '100px'"));
    EXPECT_TRUE(WaitForCall("1:window:100,20,160,120"));
    EXPECT_TRUE(RunUntil([&] { return view.Pixel(250, 120) == 0 && view.Pixel(60, 130) == 0xFFFFFFFFu; }))
        << std::hex << view.Pixel(250, 120) << " " << view.Pixel(60, 130);
}

}  // namespace
