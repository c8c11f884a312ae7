#include "PageServer.h"

#include <chrono>
#include <cstdlib>

#include "AvOffset.h"

namespace pages {
namespace {

// Two animation frames after the load: the page is on screen and running.
constexpr const char kStartPage[] = R"(<!DOCTYPE html><html><body style="background:#123">
<h1 style="color:#fff">Velto</h1><script>
requestAnimationFrame(() => requestAnimationFrame(() => fetch("/done")));
</script></body></html>)";

// A full-screen animation that changes every pixel in every frame; it counts the frames that the engine
// delivers over ten seconds, starting one second after the load.
constexpr const char kAnimationPage[] = R"(<!DOCTYPE html><html><head><style>
html, body { margin: 0; height: 100%; overflow: hidden }
@keyframes shift { from { background: #102040 } to { background: #f0c020 } }
body { animation: shift 1s linear infinite alternate }
</style></head><body><script>
let frames = 0;
const count = () => { ++frames; requestAnimationFrame(count); };
requestAnimationFrame(count);
fetch("/ready");
setTimeout(() => {
    const first = frames;
    setTimeout(() => fetch("/frames?n=" + (frames - first)), 10000);
}, 1000);
</script></body></html>)";

// Each key turns the whole page to the other of two colours.
constexpr const char kKeyPage[] = R"(<!DOCTYPE html><html><body style="margin:0;height:100vh;background:#000">
<script>
let dark = true;
addEventListener("keydown", () => {
    dark = !dark;
    document.body.style.background = dark ? "#000" : "#fff";
});
fetch("/ready");
</script></body></html>)";

// The supervisor's home sends it to the application at once; the application asks the bench whether to
// close itself or to wait for the SIGKILL that ends every tenth one.
constexpr const char kHomeCyclePage[] = R"(<!DOCTYPE html><html><body style="background:#400"><script>
setTimeout(() => velto.sendPlatformMessage("loadappwebui", location.origin + "/app"), 100);
</script></body></html>)";
constexpr const char kAppCyclePage[] = R"(<!DOCTYPE html><html><body style="background:#004"><script>
fetch("/switch").then(r => r.text()).then(how => {
    if (how == "close") setTimeout(() => velto.sendPlatformMessage("close", ""), 100);
});
</script></body></html>)";

// Load, play, seek and stop the clip, over and over, in one page; every cycle is counted.
constexpr const char kMediaCyclePage[] =
    R"(<!DOCTYPE html><html><body style="margin:0"><div id="box"></div><script>
let cycles = 0;
const cycle = () => {
    const box = document.getElementById("box");
    box.innerHTML = '<object type="video/mp4" style="width:320px;height:180px"></object>';
    const v = box.firstChild;
    let seeked = false;
    v.onPlayStateChange = (state) => {
        if (state == 1 && !seeked) {
            seeked = true;
            v.seek(1000);
            setTimeout(() => {
                v.stop();
                v.onPlayStateChange = null;  // the next object takes the decoder: no news of that
                fetch("/cycle?n=" + (++cycles)).then(() => setTimeout(cycle, 20));
            }, 200);
        } else if (state == 6) {
            v.onPlayStateChange = null;
            fetch("/cycle?n=" + (++cycles) + "&error=1").then(() => setTimeout(cycle, 20));
        }
    };
    v.data = location.origin + "/clips/" + new URLSearchParams(location.search).get("clip");
    v.play(1);
};
cycle();
</script></body></html>)";

}  // namespace

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Server::Server() {
    m_server.set_keep_alive_max_count(1);
    m_server.Get("/page", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(kStartPage, "text/html");
    });
    m_server.Get("/animation", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(kAnimationPage, "text/html");
    });
    m_server.Get("/keys",
                 [](const httplib::Request&, httplib::Response& r) { r.set_content(kKeyPage, "text/html"); });
    m_server.Get("/home", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(kHomeCyclePage, "text/html");
    });
    m_server.Get("/app", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(kAppCyclePage, "text/html");
    });
    m_server.Get("/media", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(kMediaCyclePage, "text/html");
    });
    m_server.Get("/avsync", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(avoffset::kPage, "text/html");
    });
    m_server.Get("/switch", [this](const httplib::Request&, httplib::Response& r) {
        std::unique_lock<std::mutex> hold(m_lock);
        ++m_switches;
        r.set_content(m_switches % 10 == 0 ? "wait" : "close", "text/plain");
        m_changed.notify_all();
        HoldWhile(hold, m_switches);
    });
    m_server.Get("/cycle", [this](const httplib::Request& request, httplib::Response& r) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_cycles = atoi(request.get_param_value("n").c_str());
        m_errors += request.has_param("error") ? 1 : 0;
        m_changed.notify_all();
        r.set_content("", "text/plain");
        HoldWhile(hold, m_cycles);
    });
    m_server.Get(R"(/(done|ready|frames|resumed|seeking|finished))",
                 [this](const httplib::Request& request, httplib::Response& r) {
                     std::lock_guard<std::mutex> hold(m_lock);
                     m_times.emplace(request.path, NowNs());
                     if (request.has_param("n")) {
                         m_values[request.path] = request.get_param_value("n");
                     }
                     m_changed.notify_all();
                     r.set_content("", "text/plain");
                 });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
}

Server::~Server() {
    m_server.stop();
    m_thread.join();
}

std::string Server::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::optional<int64_t> Server::WaitFor(const std::string& path, int seconds) {
    std::unique_lock<std::mutex> hold(m_lock);
    if (!m_changed.wait_for(hold, std::chrono::seconds(seconds), [&] { return m_times.count(path) > 0; })) {
        return std::nullopt;
    }
    return m_times[path];
}

void Server::Clip(const std::string& folder) {
    m_server.set_mount_point("/clips", folder);
}

int Server::WaitForCount(bool switches, int count, int seconds) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait_for(hold, std::chrono::seconds(seconds),
                       [&] { return (switches ? m_switches : m_cycles) >= count; });
    return switches ? m_switches : m_cycles;
}

void Server::HoldAt(int count) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_holdAt = count;
    m_changed.notify_all();
}

int Server::Errors() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_errors;
}

std::string Server::Value(const std::string& path) {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_values[path];
}

void Server::HoldWhile(std::unique_lock<std::mutex>& hold, int count) {
    const int at = m_holdAt;
    if (count == at) {
        m_changed.wait_for(hold, std::chrono::seconds(120), [&] { return m_holdAt != at; });
    }
}

}  // namespace pages
