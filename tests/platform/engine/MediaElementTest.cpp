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
    factory.Notify(1, [](VeltoClient& c) {
        c.notifyMetaReady(320, 240, 2, true, false);
        c.notifyBuffered();
    });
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

// However a page makes its element, the element plays its source through a player of its own.
TEST_F(MediaElementTest, ElementsMadeByScriptPlayLikeMarkup) {
    struct Case {
        const char* script;
        const char* url;
    };
    const Case cases[] = {
        {"const a = document.createElement('video'); a.setAttribute('src', 'detached.mp4');",
         "/detached.mp4"},
        {"const b = document.createElement('div'); b.innerHTML = '<video src=inner.mp4></video>';"
         "document.body.appendChild(b);",
         "/inner.mp4"},
        {"window.c = new Audio('tone.mp3');", "/tone.mp3"},
        {"document.body.insertAdjacentHTML('beforeend', '<audio><source src=a.ogv type=video/ogg>"
         "<source src=chosen.m3u8 type=application/vnd.apple.mpegurl></audio>');",
         "/chosen.m3u8"},
        {"const d = document.createElement('video'); d.src = 'property.mp4'; d.play();", "/property.mp4"},
    };
    server.Page("/made.html", Html(kRecorder));
    View view;
    ASSERT_TRUE(view.Load(server.Url("/made.html")));
    int serial = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(view.Eval(c.script)) << c.script;
        EXPECT_TRUE(WaitForCall(std::to_string(++serial) + ":load:" + server.Url(c.url))) << c.script;
    }
    EXPECT_TRUE(WaitForCall("5:play"));
    ASSERT_TRUE(
        view.Eval("say('kinds', [c instanceof HTMLAudioElement, c instanceof HTMLMediaElement,"
                  "document.createElement('video') instanceof HTMLVideoElement,"
                  "document.createElement('div') instanceof HTMLMediaElement,"
                  "Object.prototype.toString.call(c), c.preload].join())"));
    EXPECT_EQ(view.Message("kinds"), "true,true,true,false,[object HTMLAudioElement],auto");
}

TEST_F(MediaElementTest, CanPlayTheTypesOfTheFactory) {
    server.Page("/types.html", Html(kRecorder));
    View view;
    ASSERT_TRUE(view.Load(server.Url("/types.html")));
    ASSERT_TRUE(
        view.Eval("const v = document.createElement('video');"
                  "say('types', ['video/mp4', 'VIDEO/MP4', 'video/mp4; codecs=\"avc1.42E01E\"', 'audio/mpeg',"
                  "'video/webm', '', 'application/x-netcast-av'].map((t) => v.canPlayType(t)).join('|'))"));
    EXPECT_EQ(view.Message("types"), "maybe|maybe|maybe|maybe|||");
}

TEST_F(MediaElementTest, PlayPauseSeekAndVolumeReachThePlayerAndRaiseTheirEvents) {
    server.Page("/control.html", Html(kRecorder));
    View view;
    ASSERT_TRUE(view.Load(server.Url("/control.html")));
    ASSERT_TRUE(
        view.Eval("window.a = record(new Audio('tone.mp3'), 'a'); a.volume = 0.25;"
                  "a.play().then(() => say('played', 'yes'), (e) => say('played', e.name));"));
    ASSERT_TRUE(WaitForCall("1:load:" + server.Url("/tone.mp3")));
    EXPECT_TRUE(WaitForCall("1:play"));
    factory.Notify(1, [](VeltoClient& c) {
        c.notifyMetaReady(0, 0, 10, false, true);
        c.notifyBuffered();
        c.notifyPosition(1);
    });
    ASSERT_TRUE(view.WaitFor("platform:played=yes"));
    // The decoder comes up after the load: it hears the volume again.
    std::vector<std::string> calls = factory.Calls();
    EXPECT_GE(std::count(calls.begin(), calls.end(), "1:volume:0.25"), 2) << ::testing::PrintToString(calls);
    EXPECT_EQ(Events(view, "a"), (std::vector<std::string>{"volumechange", "play", "waiting", "loadstart",
                                                           "durationchange", "loadedmetadata", "loadeddata",
                                                           "canplay", "playing", "canplaythrough"}));

    ASSERT_TRUE(
        view.Eval("a.pause(); a.currentTime = 4; a.muted = true;"
                  "try { a.volume = 2; } catch (e) { say('volume', e.name); }"));
    EXPECT_EQ(view.Message("volume"), "IndexSizeError");
    EXPECT_TRUE(WaitForCall("1:pause"));
    EXPECT_TRUE(WaitForCall("1:seek:4"));
    EXPECT_TRUE(WaitForCall("1:mute:1"));
    factory.Notify(1, [](VeltoClient& c) { c.notfiySeeked(true); });
    ASSERT_TRUE(view.WaitFor("platform:ev=a:seeked"));
    ASSERT_TRUE(view.Eval("say('paused', [a.paused, a.currentTime, a.seeking, a.muted, a.volume].join())"));
    EXPECT_EQ(view.Message("paused"), "true,4,false,true,0.25");

    // The end comes once, however often the player says so; playing again starts from the beginning.
    ASSERT_TRUE(view.Eval("a.play()"));
    factory.Notify(1, [](VeltoClient& c) {
        c.notifyEOS();
        c.notifyEOS();
    });
    ASSERT_TRUE(view.WaitFor("platform:ev=a:ended"));
    view.events.clear();
    ASSERT_TRUE(view.Eval("say('end', [a.ended, a.paused, a.currentTime].join()); a.play()"));
    EXPECT_EQ(view.Message("end"), "true,true,10");
    EXPECT_TRUE(WaitForCall("1:seek:0"));
    // A player says so once for each of its streams: the second word, late, still speaks of the end
    // before the seek.
    factory.Notify(1, [](VeltoClient& c) { c.notifyEOS(); });
    ASSERT_TRUE(view.WaitFor("platform:ev=a:playing"));
    factory.Notify(1, [](VeltoClient& c) { c.notfiySeeked(true); });
    ASSERT_TRUE(view.WaitFor("platform:ev=a:seeked"));
    EXPECT_EQ(Events(view, "a"), (std::vector<std::string>{"seeking", "play", "playing", "seeked"}));
    ASSERT_TRUE(view.Eval("say('again', [a.ended, a.paused, a.currentTime].join())"));
    EXPECT_EQ(view.Message("again"), "false,false,0");
}

TEST_F(MediaElementTest, BadSourcesEndInTheElementsErrorWithThePageAlive) {
    server.Page("/errors.html", Html(kRecorder));
    View view;
    ASSERT_TRUE(view.Load(server.Url("/errors.html")));
    // A page of the web plays no local file: no player is even made for it.
    ASSERT_TRUE(
        view.Eval("window.f = record(new Audio('file:///etc/passwd'), 'f');"
                  "f.play().catch((e) => say('file', e.name + ',' + f.error.code + ',' + f.networkState));"));
    ASSERT_TRUE(view.WaitFor("platform:file=NotSupportedError,4,3"));
    // Nor does a frame of it whose script tells of a document of its own making.
    server.Page("/forger.html", Html(R"(<script>
        const stringify = JSON.stringify;
        JSON.stringify = (m) => '{"document":"file:///",' + stringify(m).slice(1);
        const f = new Audio('file:///etc/passwd');
        f.play().catch((e) => parent.say('framed', e.name + ',' + f.error.code));
        </script>)"));
    ASSERT_TRUE(view.Eval("document.body.appendChild(document.createElement('iframe')).src = 'forger.html'"));
    ASSERT_TRUE(view.WaitFor("platform:framed=NotSupportedError,4"));
    EXPECT_TRUE(factory.Calls().empty());

    // Failing before the metadata: the source can't be played. After it: the stream broke.
    ASSERT_TRUE(view.Eval(
        "window.g = record(new Audio('broken.mp3'), 'g'); window.h = record(new Audio('lost.mp3'), 'h');"));
    ASSERT_TRUE(WaitForCall("1:load:" + server.Url("/broken.mp3")));
    ASSERT_TRUE(WaitForCall("2:load:" + server.Url("/lost.mp3")));
    factory.Notify(1, [](VeltoClient& c) { c.notifyDecoderError(); });
    factory.Notify(2, [](VeltoClient& c) {
        c.notifyMetaReady(0, 0, 3, false, true);
        c.notifyNetworkError();
    });
    ASSERT_TRUE(view.WaitFor("platform:ev=g:error"));
    ASSERT_TRUE(view.WaitFor("platform:ev=h:error"));
    ASSERT_TRUE(view.Eval("say('codes', [g.error.code, h.error.code, h.readyState].join())"));
    EXPECT_EQ(view.Message("codes"), "4,2,1");
    // Failed players give the decoder back.
    EXPECT_TRUE(RunUntil([&] { return factory.Live() == 0; }));

    InstallVeltoPlayerFactory(nullptr);
    ASSERT_TRUE(view.Eval("window.n = record(new Audio('none.mp3'), 'n');"));
    ASSERT_TRUE(view.WaitFor("platform:ev=n:error"));
}

TEST_F(MediaElementTest, RemovingTheElementOrLeavingThePageStopsAndDeletesThePlayer) {
    server.Page("/gone.html", Html(std::string(kRecorder) + R"(
        <video id="v" src="one.mp4" autoplay></video><video id="w" src="two.mp4"></video>
        <script>record(document.getElementById('v'), 'v');</script>)"));
    server.Page("/next.html", Html("next"));
    View view;
    ASSERT_TRUE(view.Load(server.Url("/gone.html")));
    ASSERT_TRUE(WaitForCall("1:load:" + server.Url("/one.mp4")));
    ASSERT_TRUE(WaitForCall("2:load:" + server.Url("/two.mp4")));
    factory.Notify(1, [](VeltoClient& c) {
        c.notifyMetaReady(320, 240, 2, true, true);
        c.notifyBuffered();
    });
    ASSERT_TRUE(view.WaitFor("platform:ev=v:playing"));
    ASSERT_TRUE(view.Eval("document.getElementById('v').remove()"));
    ASSERT_TRUE(WaitForCall("1:delete"));
    EXPECT_TRUE(view.WaitFor("platform:ev=v:pause"));
    std::vector<std::string> calls = factory.Calls();
    EXPECT_LT(std::find(calls.begin(), calls.end(), "1:stop"),
              std::find(calls.begin(), calls.end(), "1:delete"));

    ASSERT_TRUE(view.Load(server.Url("/next.html")));
    EXPECT_TRUE(WaitForCall("2:delete"));
    EXPECT_EQ(factory.Live(), 0u);
}

// Another player took the decoder: the element pauses, and playing again asks its player once more.
TEST_F(MediaElementTest, AnElementWhoseDecoderWasTakenPausesAndPlaysAgainOnRequest) {
    server.Page("/two.html", Html(std::string(kRecorder) + R"(
        <video id="v" src="one.mp4" autoplay style="width:100px;height:50px"></video>
        <script>record(document.getElementById('v'), 'v');</script>)"));
    View view;
    ASSERT_TRUE(view.Load(server.Url("/two.html")));
    ASSERT_TRUE(WaitForCall("1:load:" + server.Url("/one.mp4")));
    factory.Notify(1, [](VeltoClient& c) {
        c.notifyMetaReady(320, 240, 2, true, true);
        c.notifyBuffered();
    });
    ASSERT_TRUE(view.WaitFor("platform:ev=v:playing"));
    ASSERT_TRUE(RunUntil([&] { return view.Pixel(50, 25) == 0; }));
    factory.Notify(1, [](VeltoClient& c) { c.notifyResourceRevoked(); });
    ASSERT_TRUE(view.WaitFor("platform:ev=v:pause"));
    EXPECT_TRUE(RunUntil([&] { return view.Pixel(50, 25) != 0; }));
    view.events.clear();
    ASSERT_TRUE(view.Eval("const v = document.getElementById('v'); say('paused', v.paused); v.play()"));
    EXPECT_EQ(view.Message("paused"), "true");
    ASSERT_TRUE(view.WaitFor("platform:ev=v:playing"));
    std::vector<std::string> calls = factory.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "1:play"), 2);
    EXPECT_TRUE(RunUntil([&] { return view.Pixel(50, 25) == 0; }));
}

// The player's positions reach the page as the current time; a looping element starts again at its end.
TEST_F(MediaElementTest, PositionsBecomeTheCurrentTimeAndALoopingElementStartsAgain) {
    server.Page("/loop.html", Html(std::string(kRecorder) + R"(
        <video id="v" src="one.mp4" autoplay loop></video>
        <script>const v = record(document.getElementById('v'), 'v');</script>)"));
    View view;
    ASSERT_TRUE(view.Load(server.Url("/loop.html")));
    ASSERT_TRUE(WaitForCall("1:load:" + server.Url("/one.mp4")));
    factory.Notify(1, [](VeltoClient& c) {
        c.notifyMetaReady(320, 240, 2, true, true);
        c.notifyBuffered();
        c.notifyPosition(1.25);
    });
    ASSERT_TRUE(view.WaitFor("platform:ev=v:timeupdate"));
    ASSERT_TRUE(view.Eval("say('time', v.currentTime)"));
    EXPECT_EQ(view.Message("time"), "1.25");
    factory.Notify(1, [](VeltoClient& c) { c.notifyEOS(); });
    ASSERT_TRUE(WaitForCall("1:seek:0"));
    factory.Notify(1, [](VeltoClient& c) { c.notfiySeeked(true); });
    ASSERT_TRUE(view.WaitFor("platform:ev=v:seeked"));
    ASSERT_TRUE(view.Eval("say('looped', [v.currentTime, v.paused, v.ended].join())"));
    EXPECT_EQ(view.Message("looped"), "0,false,false");
    EXPECT_EQ(view.Count("platform:ev=v:ended") + view.Count("platform:ev=v:pause"), 0u);
}

// An element in a frame of the page plays too, at its place on the screen.
TEST_F(MediaElementTest, AnElementInAFramePlaysAtItsPlaceOnTheScreen) {
    server.Page("/outer.html", Html(R"(<iframe src="inner.html"
        style="position:absolute;left:50px;top:40px;width:200px;height:150px;border:0"></iframe>)",
                                    "<style>body{background:#ffffff}</style>"));
    server.Page("/inner.html", Html(R"(<video src="framed.mp4" autoplay
        style="position:absolute;left:10px;top:20px;width:100px;height:50px"></video>)"));
    View view;
    ASSERT_TRUE(view.Load(server.Url("/outer.html")));
    ASSERT_TRUE(WaitForCall("1:load:" + server.Url("/framed.mp4")));
    factory.Notify(1, [](VeltoClient& c) {
        c.notifyMetaReady(320, 240, 2, true, true);
        c.notifyBuffered();
    });
    EXPECT_TRUE(WaitForCall("1:window:60,60,100,50"));
    EXPECT_TRUE(RunUntil([&] { return view.Pixel(110, 85) == 0; })) << std::hex << view.Pixel(110, 85);
    EXPECT_EQ(view.Pixel(55, 45), 0xFFFFFFFFu);
}

}  // namespace
