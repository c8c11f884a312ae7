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

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AvOffset.h"
#include "BoardLink.h"
#include "PageServer.h"
#include "Processes.h"

namespace {

using pages::NowNs;
using pages::Server;
using processes::Census;
using processes::CpuMeter;
using processes::kCensusStep;
using processes::kRounds;
using processes::Name;
using processes::PrintCensuses;
using processes::PssKiB;
using processes::Settled;
using processes::Tree;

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

// Starts `argv` in a process group of its own, with "{url}" replaced; -1 when it can't.
pid_t Spawn(std::vector<std::string> argv, const std::string& url) {
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (std::string& argument : argv) {
        for (size_t at = argument.find("{url}"); at != std::string::npos; at = argument.find("{url}")) {
            argument.replace(at, 5, url);
        }
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t child = -1;
    if (const int error = posix_spawnp(&child, pointers[0], nullptr, &attributes, pointers.data(), environ);
        error != 0) {
        errno = error;
        child = -1;
    }
    posix_spawnattr_destroy(&attributes);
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
    if (child < 0) {
        fprintf(stderr, "page_bench: cannot run %s: %s\n", command[0].c_str(), strerror(errno));
        return 1;
    }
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
            std::this_thread::sleep_until(
                std::chrono::system_clock::time_point(std::chrono::nanoseconds(*ready)) +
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
