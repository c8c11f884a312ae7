#include "PageServer.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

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

// A neutral page that both sides show alike while left alone: a few boxes and a clock that changes once a
// minute, as a home screen's does.
constexpr const char kIdlePage[] = R"(<!DOCTYPE html><html><head><style>
body { margin: 0; background: #1b2330; color: #e8eef6; font: 32px sans-serif }
header { display: flex; justify-content: space-between; padding: 40px 64px }
.tiles { display: flex; gap: 32px; padding: 64px }
.tile { width: 240px; height: 160px; background: #2c3a4f; border-radius: 16px; display: flex;
        align-items: center; justify-content: center }
</style></head><body><header><h1>Velto</h1><div id="clock"></div></header>
<div class="tiles"><div class="tile">One</div><div class="tile">Two</div><div class="tile">Three</div></div>
<script>
function tick() {
    const now = new Date();
    document.getElementById("clock").textContent =
        now.getHours().toString().padStart(2, "0") + ":" + now.getMinutes().toString().padStart(2, "0");
    setTimeout(tick, 60000 - (now.getSeconds() * 1000 + now.getMilliseconds()));
}
tick();
requestAnimationFrame(() => requestAnimationFrame(() => fetch("/ready")));
</script></body></html>)";

// Each key turns a box at the top left to the other of two colours, with nothing else going on, with a
// frame beside it that loads a long page over and over ("during=load"), or over a clip playing on the whole
// panel ("during=video", the clip's URL in "src").
constexpr const char kKeyPage[] =
    R"(<!DOCTYPE html><html><body style="margin:0;height:100vh;background:#000;overflow:hidden">
<div id="under"></div>
<div id="box" style="position:absolute;left:64px;top:64px;width:192px;height:192px;background:#000"></div>
<script>
const params = new URLSearchParams(location.search);
let dark = true;
addEventListener("keydown", (event) => {
    event.preventDefault();
    dark = !dark;
    document.getElementById("box").style.background = dark ? "#000" : "#fff";
});
const under = document.getElementById("under");
if (params.get("during") == "load") {
    const frame = document.createElement("iframe");
    frame.style = "position:absolute;left:320px;top:64px;width:900px;height:600px;border:0";
    let loads = 0;
    frame.onload = () => { frame.src = "/heavy?n=" + (++loads); };
    frame.src = "/heavy";
    under.appendChild(frame);
} else if (params.get("during") == "video") {
    const video = document.createElement("video");
    video.style = "position:absolute;left:0;top:0;width:1280px;height:720px";
    video.autoplay = true;
    video.loop = true;
    video.src = params.get("src");
    under.appendChild(video);
}
setTimeout(() => fetch("/ready"), params.has("during") ? 2000 : 0);
</script></body></html>)";

// The clip given by "src" on the whole panel from its start to its end.
constexpr const char kVideoPage[] = R"(<!DOCTYPE html><html><body style="margin:0;background:#000">
<video id="v" autoplay style="position:absolute;left:0;top:0;width:1280px;height:720px"></video><script>
const v = document.getElementById("v");
v.addEventListener("ended", () => fetch("/ended"));
v.src = new URLSearchParams(location.search).get("src");
</script></body></html>)";

// Five rounds of: play a second, pause, seek a second later (marking "seek" just before), and play on a
// second after the seek has ended (marking "resume" just before).
constexpr const char kSeekPage[] = R"(<!DOCTYPE html><html><body style="margin:0;background:#000">
<video id="v" style="position:absolute;left:0;top:0;width:1280px;height:720px"></video><script>
const v = document.getElementById("v");
const targets = [5, 2, 7, 3, 6];
let round = 0;
const later = (what) => setTimeout(what, 1000);
const pauseThenSeek = () => {
    v.pause();
    later(() => fetch("/mark/seek").then(() => { v.currentTime = targets[round]; }));
};
v.addEventListener("seeked", () => later(() => fetch("/mark/resume").then(() => {
    v.play();
    ++round < targets.length ? later(pauseThenSeek) : later(() => fetch("/finished"));
})));
v.src = new URLSearchParams(location.search).get("src");
v.play();
later(pauseThenSeek);
</script></body></html>)";

// A home with one tile, and the application that it opens: each marks its frames two animation frames after
// its load, the home with the name of the focused item. With "peer", for a browser without a supervisor,
// each goes on to the other by itself a second later, marking "go" and "back" just before.
constexpr const char kSwitchHomePage[] = R"(<!DOCTYPE html><html>
<body style="margin:0;background:#203040;color:#fff;font:32px sans-serif">
<h1 style="margin:64px">Home</h1>
<button id="tile" style="margin:64px;width:320px;height:180px;font:inherit">Application</button>
<script>
const peer = new URLSearchParams(location.search).has("peer");
const tile = document.getElementById("tile");
addEventListener("keydown", (event) => {
    if (event.keyCode == 13 && window.velto) {
        event.preventDefault();
        velto.sendPlatformMessage("focus_item", "tile");
        velto.sendPlatformMessage("loadappwebui", location.origin + "/switch-app");
    }
});
tile.focus();
requestAnimationFrame(() => requestAnimationFrame(() => {
    fetch("/mark/home?value=" + (document.activeElement === tile ? "tile" : "none")).then(() => {
        if (peer) setTimeout(() => fetch("/mark/go").then(() => { location.href = "/switch-app?peer"; }), 1000);
    });
}));
</script></body></html>)";
constexpr const char kSwitchAppPage[] = R"(<!DOCTYPE html><html>
<body style="margin:0;background:#602030;color:#fff;font:32px sans-serif">
<h1 style="margin:64px">Application</h1><p style="margin:64px">EXIT returns home</p>
<script>
const peer = new URLSearchParams(location.search).has("peer");
requestAnimationFrame(() => requestAnimationFrame(() => {
    fetch("/mark/app").then(() => {
        if (peer) setTimeout(() => fetch("/mark/back").then(() => { location.href = "/switch-home?peer"; }), 1000);
    });
}));
</script></body></html>)";

// Added to the home page that /rsrc serves as bench-home.html.
constexpr const char kHomeMark[] = R"(<script>
addEventListener("load", () => requestAnimationFrame(() => requestAnimationFrame(() => fetch("/mark/home?value=" +
    encodeURIComponent(document.activeElement && document.activeElement.dataset.item || "none")))));
</script>)";

// A long page for the frame that loads over and over.
std::string HeavyPage() {
    std::string page = "<!DOCTYPE html><html><body><table>";
    for (int row = 0; row < 2000; ++row) {
        page += "<tr><td>" + std::to_string(row) + "</td><td style=\"color:#" +
                std::to_string(100 + row % 900) + "\">row of a long table</td><td><b>" +
                std::to_string(row * 7919 % 10007) + "</b></td></tr>";
    }
    return page + "</table></body></html>";
}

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

// Load, play, seek, play a second and stop the clip, then take its object away, over and over, in one page,
// on the whole panel; every cycle is counted.
constexpr const char kMediaCyclePage[] =
    R"(<!DOCTYPE html><html><body style="margin:0"><div id="box"></div><script>
let cycles = 0;
// A POST, whose answer WebKit keeps in no cache: a GET of a new URL each cycle would leave an entry behind
// in the web process every time, a growth of the bench's own making.
const tell = (n, error) => fetch("/cycle", {method: "POST", body: new URLSearchParams(error ? {n, error} : {n})})
    .then(() => setTimeout(cycle, 20));
const cycle = () => {
    const box = document.getElementById("box");
    box.innerHTML = '<object type="video/mp4" style="width:1280px;height:720px"></object>';
    const v = box.firstChild;
    let seeked = false;
    v.onPlayStateChange = (state) => {
        if (state == 1 && !seeked) {
            seeked = true;
            v.seek(1000);
            setTimeout(() => {
                v.stop();
                v.onPlayStateChange = null;
                // The object goes before the count, so that each count finds the player torn down and
                // what it freed given back, as it is between two videos. The engine releases a detached
                // object in a task of its own, queued behind the first of these two timers; the second
                // runs after the release has returned.
                box.textContent = "";
                setTimeout(() => setTimeout(() => tell(++cycles, false)));
            }, 1000);
        } else if (state == 6) {
            v.onPlayStateChange = null;
            tell(++cycles, true);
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
    m_server.Get("/idle", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(kIdlePage, "text/html");
    });
    m_server.Get("/video", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(kVideoPage, "text/html");
    });
    m_server.Get("/seek", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(kSeekPage, "text/html");
    });
    m_server.Get("/switch-home", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(kSwitchHomePage, "text/html");
    });
    m_server.Get("/switch-app", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(kSwitchAppPage, "text/html");
    });
    m_server.Get("/heavy", [heavy = HeavyPage()](const httplib::Request&, httplib::Response& r) {
        r.set_content(heavy, "text/html");
    });
    m_server.Get("/rsrc/lan/bench-home.html", [this](const httplib::Request&, httplib::Response& r) {
        std::ifstream file(m_resources + "/lan/home.html");
        std::stringstream page;
        page << file.rdbuf();
        std::string html = page.str();
        const size_t end = html.rfind("</body>");
        html.insert(end == std::string::npos ? html.size() : end, kHomeMark);
        r.set_content(html, "text/html");
    });
    m_server.Get(R"(/mark/(\w+))", [this](const httplib::Request& request, httplib::Response& r) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_marks[request.matches[1]].emplace_back(NowNs(), request.get_param_value("value"));
        m_changed.notify_all();
        r.set_content("", "text/plain");
    });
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
    m_server.Post("/cycle", [this](const httplib::Request& request, httplib::Response& r) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_cycles = atoi(request.get_param_value("n").c_str());
        m_errors += request.has_param("error") ? 1 : 0;
        m_changed.notify_all();
        r.set_content("", "text/plain");
        HoldWhile(hold, m_cycles);
    });
    m_server.Get(R"(/(done|ready|frames|resumed|seeking|finished|ended))",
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

std::optional<std::pair<int64_t, std::string>> Server::WaitForMark(const std::string& name, size_t nth,
                                                                   int seconds) {
    std::unique_lock<std::mutex> hold(m_lock);
    if (!m_changed.wait_for(hold, std::chrono::seconds(seconds),
                            [&] { return m_marks[name].size() >= nth; })) {
        return std::nullopt;
    }
    return m_marks[name][nth - 1];
}

size_t Server::Marks(const std::string& name) {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_marks[name].size();
}

void Server::Resources(const std::string& folder) {
    m_resources = folder;
    m_server.set_mount_point("/rsrc", folder);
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
