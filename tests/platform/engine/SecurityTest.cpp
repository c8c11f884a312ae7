#include <httplib.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "BridgeChannel.h"
#include "Engine.h"
#include "EngineTest.h"
#include "ScriptBridge.h"
#include "UniqueFd.h"

using namespace enginetest;

namespace {

// Whether a fetch, an XHR and a frame of the page could read `url`; reported as "fetch,xhr,frame".
std::string Probe(const std::string& url) {
    return R"(
        (async () => {
            const url = ')" +
           url + R"(';
            const fetched = await fetch(url).then((r) => r.text()).then(() => 'read', () => 'refused');
            let xhr = 'refused';
            try {
                const request = new XMLHttpRequest();
                request.open('GET', url, false);
                request.send();
                if (request.status === 200 || (request.status === 0 && request.responseText)) xhr = 'read';
            } catch (e) {}
            const frame = document.createElement('iframe');
            frame.src = url;
            await new Promise((resolve) => { frame.onload = resolve; frame.onerror = resolve;
                                             document.body.appendChild(frame); setTimeout(resolve, 2000); });
            let framed = 'refused';
            try { if (frame.contentDocument && frame.contentDocument.body.textContent) framed = 'read'; } catch (e) {}
            velto.sendPlatformMessage('probe', [fetched, xhr, framed].join(','));
        })())";
}

class Security : public ::testing::Test {
protected:
    void SetUp() override {
        server.Page("/page", Html("page"));
        other.Page("/secret", Html("secret"));
        ASSERT_NE(view.get(), nullptr);
        g_file_set_contents((std::string(getenv("VELTO_HOME")) + "/local-secret.html").c_str(), "secret", -1,
                            nullptr);
    }
    std::string ProbeFrom(const std::string& url) {
        view.events.clear();
        EXPECT_TRUE(view.Eval(Probe(url)));
        EXPECT_TRUE(RunUntil([&] { return view.Message("probe") != "<none>"; }));
        return view.Message("probe");
    }

    Server server;
    Server other;
    View view;
};

TEST_F(Security, ARemotePageReadsNoLocalFileAndNoOtherOriginWhateverTheWebSecurity) {
    std::string file = std::string("file://") + getenv("VELTO_HOME") + "/local-secret.html";
    for (int security : {1, 0}) {
        webview_set_web_security(view.get(), security);
        ASSERT_TRUE(view.Load(server.Url("/page")));
        EXPECT_EQ(ProbeFrom(file), "refused,refused,refused") << "web security " << security;
        EXPECT_EQ(ProbeFrom(other.Url("/secret")), "refused,refused,refused") << "web security " << security;
        EXPECT_EQ(ProbeFrom(server.Url("/page")), "read,read,read") << "its own origin";
    }
}

TEST_F(Security, ALocalDocumentReadsOtherFilesOnlyWithWebSecurityOff) {
    std::string home = getenv("VELTO_HOME");
    g_file_set_contents((home + "/local-page.html").c_str(), Html("local").c_str(), -1, nullptr);
    std::string file = "file://" + home + "/local-secret.html";
    webview_set_web_security(view.get(), 1);
    ASSERT_TRUE(view.Load("file://" + home + "/local-page.html"));
    EXPECT_EQ(ProbeFrom(file).substr(0, 7), "refused") << "fetch";
    webview_set_web_security(view.get(), 0);
    ASSERT_TRUE(view.Load("file://" + home + "/local-page.html"));
    EXPECT_EQ(ProbeFrom(file).substr(0, 4), "read");
}

// An HTTPS server whose certificate nobody signed.
class SelfSignedServer {
public:
    SelfSignedServer() {
        std::string home = getenv("VELTO_HOME");
        m_key = home + "/server.key";
        m_certificate = home + "/server.crt";
        std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + m_key +
            " -out " + m_certificate;
        gint status = -1;
        if (!g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr) || status != 0) {
            return;
        }
        m_server = std::make_unique<httplib::SSLServer>(m_certificate.c_str(), m_key.c_str());
        m_server->set_keep_alive_max_count(1);
        m_server->Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(Html("<script>velto.sendPlatformMessage('shown')</script>"), "text/html");
        });
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        while (!m_server->is_running()) {
            std::this_thread::yield();
        }
    }
    ~SelfSignedServer() {
        if (m_server) {
            m_server->stop();
            m_thread.join();
        }
    }
    bool Running() const { return m_server != nullptr; }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    std::string m_key, m_certificate;
    std::unique_ptr<httplib::SSLServer> m_server;
    int m_port = 0;
    std::thread m_thread;
};

TEST_F(Security, AnUntrustedCertificateFailsTheLoad) {
    SelfSignedServer https;
    ASSERT_TRUE(https.Running());
    ASSERT_TRUE(view.Load(https.Url()));
    EXPECT_TRUE(view.Has("failed:" + std::to_string(WEBVIEW_ERROR_TLS) + ":" + https.Url()));
    EXPECT_FALSE(view.Has("platform:shown="));
}

// A web process of the test's own on the engine's bridge, as a web process that pages took over would be.
UniqueFd ConnectToBridge() {
    const std::string name = Engine::Existing()->Bridge().Path().substr(1);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    name.copy(address.sun_path + 1, name.size());
    UniqueFd peer(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (connect(peer.get(), reinterpret_cast<sockaddr*>(&address),
                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())) != 0) {
        return UniqueFd();
    }
    return peer;
}

// A web process runs what pages bring: one that leaves a message unfinished, or takes none of the
// replies it asked for, must not hold the application's main loop.
TEST_F(Security, AWebProcessThatMisbehavesOnTheBridgeHoldsNothingUp) {
    const struct {
        const char* what;
        std::function<void(int)> misbehave;
    } cases[] = {
        {"sends the first packet of a message and no more",
         [](int peer) {
             const char first[] = {static_cast<char>(bridge::kMorePackets), bridge::kRequest, '{'};
             send(peer, first, sizeof(first), MSG_NOSIGNAL);
         }},
        {"asks and takes no reply",
         [](int peer) {
             const char request[] = {static_cast<char>(bridge::kLastPacket), bridge::kRequest, '{', '}'};
             for (int i = 0; i < 100000 && send(peer, request, sizeof(request), MSG_NOSIGNAL) > 0; ++i) {
             }
         }},
    };
    ASSERT_NE(Engine::Existing(), nullptr);
    for (const auto& c : cases) {
        UniqueFd peer = ConnectToBridge();
        ASSERT_TRUE(peer.valid()) << c.what;
        std::thread misbehaving(c.misbehave, peer.get());
        // Should the main loop wait after all, cutting the peer off ends its wait, late.
        std::mutex mutex;
        std::condition_variable done;
        bool loaded = false;
        std::atomic<bool> cut{false};
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!done.wait_for(lock, std::chrono::seconds(30), [&] { return loaded; })) {
                cut = true;
                shutdown(peer.get(), SHUT_RDWR);
            }
        });
        const bool shown = view.Load(server.Url("/page"));
        {
            std::lock_guard<std::mutex> lock(mutex);
            loaded = true;
        }
        done.notify_one();
        watchdog.join();
        shutdown(peer.get(), SHUT_RDWR);
        misbehaving.join();
        EXPECT_TRUE(shown) << c.what;
        EXPECT_FALSE(cut) << "the page loaded only once the peer that " << c.what << " was cut off";
    }
}

// Its web process waits for the answer of a call that waits for its page: one that sends on regardless is
// dropped before what it sent fills the memory.
TEST_F(Security, AWebProcessThatSendsOnWhileItsCallWaitsIsDropped) {
    ASSERT_NE(Engine::Existing(), nullptr);
    UniqueFd peer = ConnectToBridge();
    ASSERT_TRUE(peer.valid());
    ASSERT_TRUE(bridge::SendMessage(peer.get(), R"(Q{"op":"init","main":true,"page":4503599627370496})"));
    constexpr size_t kNotice = 1 << 20;
    constexpr size_t kFlood = 3 * bridge::kMaxMessage;
    std::atomic<size_t> sent{0};
    std::atomic<bool> stopped{false};
    std::thread flood([&] {
        const std::string notice = bridge::kNotice + std::string(kNotice, ' ');
        while (sent < kFlood && bridge::SendMessage(peer.get(), notice)) {
            sent += kNotice;
        }
        stopped = true;
    });
    EXPECT_TRUE(RunUntil([&] { return stopped.load(); }));
    shutdown(peer.get(), SHUT_RDWR);
    flood.join();
    EXPECT_LT(sent.load(), 2 * bridge::kMaxMessage);
}

TEST_F(Security, CookiesAndStorageLiveUnderTheHomeFolder) {
    ASSERT_TRUE(view.Load(server.Url("/page")));
    ASSERT_TRUE(view.Eval("document.cookie = 'kept=1; max-age=3600'; localStorage.setItem('kept', '1')"));
    std::string home = getenv("VELTO_HOME");
    EXPECT_TRUE(
        RunUntil([&] { return g_file_test((home + "/cookies.dat").c_str(), G_FILE_TEST_IS_REGULAR); }));
    EXPECT_TRUE(RunUntil([&] {
        GDir* dir = g_dir_open((home + "/local").c_str(), 0, nullptr);
        bool filled = dir != nullptr && g_dir_read_name(dir) != nullptr;
        if (dir != nullptr) {
            g_dir_close(dir);
        }
        return filled;
    }));
}

}  // namespace
