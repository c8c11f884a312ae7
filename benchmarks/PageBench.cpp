// Runs a web runtime on a page from a loopback server and measures it from the outside, the same way for
// every runtime, so that scripts/bench can set ours beside a peer.
//
// Usage:
//   page_bench stamp FILE PROGRAM ARGS...   writes the time and this process's id to FILE, then runs PROGRAM
//   page_bench start|idle|animation|key [--stamp FILE] [--frames board|page] [--rest SECONDS] -- COMMAND
//   ARGS...
// "{url}" in an argument of COMMAND becomes the page's URL. The processes measured are COMMAND and all it
// starts or, with --stamp, the process that wrote FILE and all it starts. Figures go to standard output as
// name=value lines. "key" runs only on the board: it presses a key there and watches the panel. "switches"
// drives a supervisor through 300 application switches, "media" an application through 300 cycles of a
// clip; both count what their processes hold every thirty rounds and report it after the first thirty and
// at the end, and how their private memory grew along the line through the counts. "av-offset" plays
// the flashing and beeping clip given by --clip in a page on the board and reports how far its sound lay
// from its picture at the start, after a pause and after a seek.

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AvOffset.h"
#include "BoardLink.h"
#include "Processes.h"

namespace {

using processes::Census;
using processes::CpuMeter;
using processes::kCensusStep;
using processes::kRounds;
using processes::Name;
using processes::PrintCensuses;
using processes::PssKiB;
using processes::Settled;
using processes::Tree;

using Clock = std::chrono::system_clock;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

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

// The time at which the page first asked for each path, and the last value it gave.
class Server {
public:
    Server() {
        m_server.set_keep_alive_max_count(1);
        m_server.Get("/page", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(kStartPage, "text/html");
        });
        m_server.Get("/animation", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(kAnimationPage, "text/html");
        });
        m_server.Get("/keys", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(kKeyPage, "text/html");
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
    ~Server() {
        m_server.stop();
        m_thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    // When the page asked for `path`, waiting up to `seconds`.
    std::optional<int64_t> WaitFor(const std::string& path, int seconds) {
        std::unique_lock<std::mutex> hold(m_lock);
        if (!m_changed.wait_for(hold, std::chrono::seconds(seconds),
                                [&] { return m_times.count(path) > 0; })) {
            return std::nullopt;
        }
        return m_times[path];
    }
    // Serves `file` as the clip of the media cycles.
    void Clip(const std::string& file) { m_server.set_mount_point("/clips", file); }
    // Waits up to `seconds` until the switches or cycles counted reach `count`; the count then.
    int WaitForCount(bool switches, int count, int seconds) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait_for(hold, std::chrono::seconds(seconds),
                           [&] { return (switches ? m_switches : m_cycles) >= count; });
        return switches ? m_switches : m_cycles;
    }
    // The answer to switch or cycle `count` waits until the next HoldAt, so that the page stands still, at
    // the same point of its round each time, while its processes are counted.
    void HoldAt(int count) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_holdAt = count;
        m_changed.notify_all();
    }
    int Errors() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_errors;
    }
    std::string Value(const std::string& path) {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_values[path];
    }

private:
    void HoldWhile(std::unique_lock<std::mutex>& hold, int count) {
        const int at = m_holdAt;
        if (count == at) {
            m_changed.wait_for(hold, std::chrono::seconds(120), [&] { return m_holdAt != at; });
        }
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<std::string, int64_t> m_times;
    std::map<std::string, std::string> m_values;
    int m_switches = 0, m_cycles = 0, m_errors = 0, m_holdAt = 0;
};

std::optional<long long> BoardFlips() {
    FILE* stats = popen("velto-board stats", "r");
    if (stats == nullptr) {
        return std::nullopt;
    }
    char line[512] = {};
    bool read = fgets(line, sizeof(line), stats) != nullptr;
    pclose(stats);
    const char* flips = read ? strstr(line, "\"flips\": ") : nullptr;
    return flips != nullptr ? std::optional<long long>(atoll(flips + 9)) : std::nullopt;
}

// The pixel at the panel's centre as the board shows it now, or nothing when no layer is shown.
std::optional<uint32_t> PanelCentre(board::BoardLink& link) {
    board::Request request{};
    request.op = board::Op::QueryLayer;
    board::Reply reply{};
    if (!link.Call(request, &reply) || reply.status != 0 || reply.flag == 0) {
        return std::nullopt;
    }
    const uint64_t offset =
        uint64_t(reply.v[0]) + uint64_t(reply.v[2] / 2) * uint64_t(reply.v[3]) + uint64_t(reply.v[1] / 2) * 4;
    if (offset + 4 > board::kVideoMemorySize) {
        return std::nullopt;
    }
    uint32_t pixel = 0;
    memcpy(&pixel, link.videoMemory() + offset, sizeof(pixel));
    return pixel & 0xFFFFFF;
}

// 300 application switches through the supervisor `root`; every tenth application is ended by SIGKILL.
int SwitchApplications(Server& server, pid_t root) {
    std::vector<Census> censuses;
    server.HoldAt(kCensusStep);
    for (int switches = 1; switches <= kRounds; ++switches) {
        if (server.WaitForCount(true, switches, 60) < switches) {
            fprintf(stderr, "page_bench: switch %d never came\n", switches);
            return 1;
        }
        if (switches % kCensusStep == 0) {
            censuses.push_back(Settled(root));
            server.HoldAt(switches < kRounds ? switches + kCensusStep : 0);
        }
        if (switches % 10 == 0) {
            for (pid_t member : Tree(root)) {
                if (member != root && Name(member) == "veltoapp") {
                    kill(member, SIGKILL);
                }
            }
        }
    }
    PrintCensuses(censuses);
    return 0;
}

// 300 load, play, seek and stop cycles of the page's video object in the application `root`.
int CycleMedia(Server& server, pid_t root) {
    std::vector<Census> censuses;
    for (int cycles = kCensusStep; cycles <= kRounds; cycles += kCensusStep) {
        server.HoldAt(cycles);
        if (server.WaitForCount(false, cycles, 120) < cycles) {
            fprintf(stderr, "page_bench: the media cycles stalled\n");
            return 1;
        }
        censuses.push_back(Settled(root));
    }
    server.HoldAt(0);
    PrintCensuses(censuses);
    printf("errors=%d\n", server.Errors());
    return 0;
}

// The offsets of sound from picture at each step of the page, measured on the board.
int MeasureAvOffset(Server& server, int64_t spawned) {
    board::BoardLink* link = server.WaitFor("/ready", 60) ? board::BoardLink::Get() : nullptr;
    if (link == nullptr) {
        fprintf(stderr, "page_bench: no page on a board\n");
        return 1;
    }
    const auto moments = avoffset::Watch(
        *link, [&] { return server.WaitFor("/finished", 0).has_value(); }, std::chrono::seconds(60));
    const int64_t toMonotonic = board::MonotonicNs() - NowNs();
    int status = 0;
    for (const auto& [name, path] : {std::pair<const char*, const char*>{"start", nullptr},
                                     {"pause", "/resumed"},
                                     {"seek", "/seeking"}}) {
        const auto after = path == nullptr ? std::optional<int64_t>(spawned) : server.WaitFor(path, 0);
        const auto offset = after ? avoffset::OffsetMs(moments, *after + toMonotonic) : std::nullopt;
        if (offset) {
            printf("offset_%s_ms=%.0f\n", name, *offset);
        } else {
            fprintf(stderr, "page_bench: no flash and beep after the %s\n", name);
            status = 1;
        }
    }
    return status;
}

// Presses a key on the board and counts the panel's refreshes until its centre changes, or -1.
int RefreshesUntilChange(board::BoardLink& link) {
    const auto before = PanelCentre(link);
    board::Request press{};
    press.op = board::Op::Key;
    press.a[0] = 'a';
    board::Reply reply{};
    const auto pressed = std::chrono::steady_clock::now();
    if (!before || !link.Call(press, &reply) || reply.status != 0) {
        return -1;
    }
    const auto period = std::chrono::nanoseconds(1000000000 / board::kRefreshRate);
    while (std::chrono::steady_clock::now() - pressed < std::chrono::seconds(2)) {
        const auto now = PanelCentre(link);
        if (now && *now != *before) {
            const auto waited = std::chrono::steady_clock::now() - pressed;
            return static_cast<int>((waited + period - std::chrono::nanoseconds(1)) / period);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return -1;
}

// Starts `argv` in a process group of its own, with "{url}" replaced.
pid_t Spawn(std::vector<std::string> argv, const std::string& url) {
    for (std::string& argument : argv) {
        for (size_t at = argument.find("{url}"); at != std::string::npos; at = argument.find("{url}")) {
            argument.replace(at, 5, url);
        }
    }
    pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        std::vector<char*> pointers;
        pointers.reserve(argv.size() + 1);
        for (std::string& argument : argv) {
            pointers.push_back(argument.data());
        }
        pointers.push_back(nullptr);
        execvp(pointers[0], pointers.data());
        _exit(127);
    }
    return child;
}

void EndGroup(pid_t child) {
    kill(-child, SIGTERM);
    for (int tries = 0; tries < 50; ++tries) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// The time and process id that `page_bench stamp` wrote, once it has.
std::optional<std::pair<int64_t, pid_t>> ReadStamp(const std::string& file) {
    for (int tries = 0; tries < 600; ++tries) {
        std::ifstream in(file);
        int64_t time = 0;
        pid_t pid = 0;
        if (in >> time >> pid) {
            return std::make_pair(time, pid);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

int Stamp(int argc, char** argv) {
    if (argc < 4) {
        return 2;
    }
    std::ofstream(argv[2]) << NowNs() << " " << getpid() << "\n";
    execvp(argv[3], argv + 3);
    perror(argv[3]);
    return 127;
}

// The page that each mode shows.
std::string PagePath(const std::string& mode, const std::string& clip) {
    if (mode == "animation") {
        return "/animation";
    }
    if (mode == "key") {
        return "/keys";
    }
    if (mode == "switches") {
        return "/home";
    }
    if (mode == "media") {
        return "/media?clip=" + clip.substr(clip.rfind('/') + 1);
    }
    if (mode == "av-offset") {
        return "/avsync?clip=" + clip.substr(clip.rfind('/') + 1);
    }
    return "/page";
}

int Measure(const std::string& mode, const std::string& stamp, const std::string& frames, int rest,
            const std::string& clip, const std::vector<std::string>& command) {
    Server server;
    if (!clip.empty()) {
        server.Clip(clip.substr(0, clip.rfind('/')));
    }
    const std::string url = server.Url(PagePath(mode, clip));
    const int64_t spawned = NowNs();
    pid_t child = Spawn(command, url);
    pid_t root = child;
    int64_t started = spawned;
    if (!stamp.empty()) {
        auto written = ReadStamp(stamp);
        if (!written) {
            fprintf(stderr, "page_bench: %s was never written\n", stamp.c_str());
            EndGroup(child);
            return 1;
        }
        started = written->first;
        root = written->second;
    }
    int status = 0;
    if (mode == "start") {
        auto done = server.WaitFor("/done", 60);
        if (!done) {
            fprintf(stderr, "page_bench: the page never drew its second frame\n");
            status = 1;
        } else {
            printf("start_ms=%.1f\n", static_cast<double>(*done - started) / 1e6);
            std::this_thread::sleep_for(std::chrono::seconds(2));
            printf("pss_kib=%lld\n", PssKiB(root));
        }
    } else if (mode == "idle") {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        CpuMeter meter(root);
        std::this_thread::sleep_for(std::chrono::seconds(20));
        printf("cpu_ms=%.0f\n", meter.StopMs());
    } else if (mode == "switches") {
        status = SwitchApplications(server, root);
    } else if (mode == "media") {
        status = CycleMedia(server, root);
    } else if (mode == "av-offset") {
        status = MeasureAvOffset(server, spawned);
    } else if (mode == "key") {
        board::BoardLink* link = server.WaitFor("/ready", 60) ? board::BoardLink::Get() : nullptr;
        if (link == nullptr) {
            fprintf(stderr, "page_bench: no page on a board\n");
            status = 1;
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            for (int press = 0; press < 10; ++press) {
                printf("key_refreshes=%d\n", RefreshesUntilChange(*link));
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
            if (rest > 0) {
                std::this_thread::sleep_for(std::chrono::seconds(rest));
                printf("rested_key_refreshes=%d\n", RefreshesUntilChange(*link));
            }
        }
    } else if (mode == "animation") {
        auto ready = server.WaitFor("/ready", 60);
        if (!ready) {
            fprintf(stderr, "page_bench: the animation never loaded\n");
            status = 1;
        } else {
            std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(*ready)) +
                                          std::chrono::seconds(1));
            CpuMeter meter(root);
            const auto flips = BoardFlips();
            auto counted = server.WaitFor("/frames", 30);
            const double used = meter.StopMs() / 1000.0;
            const auto flipsAfter = BoardFlips();
            long long shown = frames == "board" && flips && flipsAfter ? *flipsAfter - *flips
                              : counted ? atoll(server.Value("/frames").c_str())
                                        : 0;
            printf("frames=%lld\ncpu_s=%.2f\nframes_per_cpu_s=%.1f\n", shown, used,
                   used > 0 ? shown / used : 0);
        }
    }
    EndGroup(child);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "stamp") {
        return Stamp(argc, argv);
    }
    std::string stamp, frames = "page";
    int rest = 0;
    std::string clip;
    int at = 2;
    for (; at < argc && strcmp(argv[at], "--") != 0; ++at) {
        if (strcmp(argv[at], "--stamp") == 0 && at + 1 < argc) {
            stamp = argv[++at];
        } else if (strcmp(argv[at], "--frames") == 0 && at + 1 < argc) {
            frames = argv[++at];
        } else if (strcmp(argv[at], "--rest") == 0 && at + 1 < argc) {
            rest = atoi(argv[++at]);
        } else if (strcmp(argv[at], "--clip") == 0 && at + 1 < argc) {
            clip = argv[++at];
        }
    }
    const std::set<std::string> modes = {"start",    "idle",  "animation", "key",
                                         "switches", "media", "av-offset"};
    if (modes.count(mode) == 0 || at + 1 >= argc) {
        fprintf(stderr,
                "usage: page_bench stamp FILE PROGRAM ARGS...\n"
                "       page_bench start|idle|animation [--stamp FILE] [--frames board|page] -- COMMAND "
                "ARGS...\n");
        return 2;
    }
    return Measure(mode, stamp, frames, rest, clip, std::vector<std::string>(argv + at + 1, argv + argc));
}
