// Runs a web runtime on a page from a loopback server and measures it from the outside, the same way for
// every runtime, so that scripts/bench can set ours beside a peer.
//
// Usage:
//   page_bench stamp FILE PROGRAM ARGS...   writes the time and this process's id to FILE, then runs PROGRAM
//   page_bench MODE [--stamp FILE] [--frames board|page] [--windows N] [--during load|video] [--src URL]
//              [--clip FILE] [--resources FOLDER] [--peer] [--display PID] -- COMMAND ARGS...
// "{url}" in an argument of COMMAND becomes the page's URL. The processes measured are COMMAND and all it
// starts or, with --stamp, the process that wrote FILE and all it starts. Figures go to standard output as
// name=value lines. On a board, a page's frame counts from the board's first flip after the page marked it
// (the flip that put it on the panel), and a picture of a clip from when the board put it on the plane.
// CPU time of idle and animation counts what puts the frames on the panel too: the board, or the peer's
// compositor given by --display.
//   start        to the second animation frame of a small page
//   idle         memory at the load, after 30 s and after 5 min, and CPU time in N whole minutes from 10 s on
//   animation    frames of a full-screen animation for each CPU second
//   key          50 presses of OK and the arrows, each to the changed pixels (on the board only)
//   video        to the first picture of the clip at --src, and CPU time and pictures to its end
//   seek         five seeks while paused, to the new picture, and five resumes to the next one
//   cold-start   to the first complete frame of the home page of --resources
//   recovery     SIGKILL of the application process, then of WebKit's web process, each to the home again
//   switch       a home's tile to its application's frame and back to the home's, focus on the tile
//   switches     300 application switches through a supervisor, every tenth ended by SIGKILL
//   media        300 cycles of the clip given by --clip in a page
//   av-offset    how far sound lies from picture at the start, after a pause and after a seek
// The long runs count what their processes hold every ten rounds and report how it grew along the line
// through the counts, for each process on its own.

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

#include <directfb_keyboard.h>

#include <algorithm>
#include <memory>

#include "AvOffset.h"
#include "BoardLink.h"
#include "BoardWatch.h"
#include "PageServer.h"
#include "Processes.h"

namespace {

using pages::BoardWatch;
using pages::NowNs;
using pages::Server;
using processes::Census;
using processes::CpuMeter;
using processes::DistinctPages;
using processes::kCensusStep;
using processes::kRounds;
using processes::Name;
using processes::PrintCensuses;
using processes::Settled;
using processes::Tree;

constexpr double kNsPerMs = 1e6;
constexpr int kLoadSeconds = 60;
constexpr int kKeyPresses = 50;
constexpr int kRecoveryRounds = 5;
constexpr int kSwitchRounds = 5;
constexpr int kSeekRounds = 5;
// The pixel of the key page's box, which each key turns from black to white or back.
constexpr uint32_t kBoxX = 160, kBoxY = 160;

struct Options {
    std::string mode, stamp, frames = "page", during, src, clip, resources;
    int windows = 1;
    bool peer = false;
    pid_t display = 0;  // the peer's compositor, counted with it where CPU time is
};

double Ms(int64_t from, int64_t to) {
    return static_cast<double>(to - from) / kNsPerMs;
}

void Sleep(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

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

// The pixel at (x, y) of the panel's layer as the board shows it now, or nothing when no layer is shown.
std::optional<uint32_t> PanelPixel(board::BoardLink& link, uint32_t x, uint32_t y) {
    board::Request request{};
    request.op = board::Op::QueryLayer;
    board::Reply reply{};
    if (!link.Call(request, &reply) || reply.status != 0 || reply.flag == 0 || x >= uint32_t(reply.v[1]) ||
        y >= uint32_t(reply.v[2])) {
        return std::nullopt;
    }
    const uint64_t offset = uint64_t(reply.v[0]) + uint64_t(y) * uint64_t(reply.v[3]) + uint64_t(x) * 4;
    if (offset + 4 > board::kVideoMemorySize) {
        return std::nullopt;
    }
    uint32_t pixel = 0;
    memcpy(&pixel, link.videoMemory() + offset, sizeof(pixel));
    return pixel & 0xFFFFFF;
}

bool PressKey(board::BoardLink& link, int32_t symbol) {
    board::Request press{};
    press.op = board::Op::Key;
    press.a[0] = symbol;
    board::Reply reply{};
    return link.Call(press, &reply) && reply.status == 0;
}

void KillNamed(pid_t root, const std::string& name) {
    for (pid_t member : Tree(root)) {
        if (member != root && Name(member) == name) {
            kill(member, SIGKILL);
        }
    }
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

// Presses OK and the arrows in turn on the board, each once the panel has shown the last, and prints the
// time from each press to the changed box, in milliseconds (-1 when it never changed).
int PressKeys(BoardWatch& watch, Server& server) {
    board::BoardLink* link = server.WaitFor("/ready", kLoadSeconds) ? watch.Link(1) : nullptr;
    if (link == nullptr) {
        fprintf(stderr, "page_bench: no page on a board\n");
        return 1;
    }
    Sleep(std::chrono::seconds(1));
    constexpr int32_t kKeys[] = {DIKS_OK, DIKS_CURSOR_RIGHT, DIKS_CURSOR_DOWN, DIKS_CURSOR_LEFT,
                                 DIKS_CURSOR_UP};
    for (int press = 0; press < kKeyPresses; ++press) {
        const auto before = PanelPixel(*link, kBoxX, kBoxY);
        const int64_t pressed = NowNs();
        if (!before || !PressKey(*link, kKeys[press % std::size(kKeys)])) {
            printf("key_ms=-1\n");
            continue;
        }
        double waited = -1;
        while (NowNs() - pressed < 2000 * int64_t(kNsPerMs)) {
            const auto now = PanelPixel(*link, kBoxX, kBoxY);
            if (now && *now != *before) {
                waited = Ms(pressed, NowNs());
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        printf("key_ms=%.1f\n", waited);
        Sleep(std::chrono::milliseconds(200 + press * 37 % 100));  // not in step with the refresh
    }
    return 0;
}

// Where the time went, a line "thread_ms=MS PROCESS/THREAD" for each thread that took any.
void PrintThreads(const CpuMeter& meter) {
    for (const auto& [thread, used] : meter.ByThreadMs()) {
        printf("thread_ms=%.1f %s\n", used, thread.c_str());
    }
}

// The memory of the tree at one moment, as the lines NAME_kib and NAME_board_kib.
void PrintPages(const char* name, pid_t root) {
    const processes::Pages pages = DistinctPages(root);
    printf("mem_%s_kib=%lld\nmem_%s_board_kib=%lld\n", name, pages.kib, name, pages.boardKiB);
    fflush(stdout);
}

// The tree left alone on the idle page: its memory at the load, after 30 s and after 5 min (when the run
// lasts that long), and its CPU time in each of `windows` whole minutes from 10 s after the load on.
int LeaveAlone(Server& server, pid_t root, const std::set<pid_t>& counted, int windows) {
    const auto ready = server.WaitFor("/ready", kLoadSeconds);
    if (!ready) {
        fprintf(stderr, "page_bench: the page never loaded\n");
        return 1;
    }
    using std::chrono::seconds;
    const auto loaded = std::chrono::system_clock::time_point(std::chrono::nanoseconds(*ready));
    std::this_thread::sleep_until(loaded + seconds(1));
    PrintPages("load", root);
    struct Sample {
        seconds at;
        const char* name;
        bool taken;
    } samples[] = {{seconds(30), "30s", false}, {seconds(300), "300s", false}};
    std::this_thread::sleep_until(loaded + seconds(10));
    for (int window = 0; window < windows; ++window) {
        const auto end = loaded + seconds(10 + 60 * (window + 1));
        CpuMeter meter(counted);
        for (Sample& sample : samples) {
            if (!sample.taken && loaded + sample.at < end) {
                std::this_thread::sleep_until(loaded + sample.at);
                PrintPages(sample.name, root);
                sample.taken = true;
            }
        }
        std::this_thread::sleep_until(end);
        printf("cpu_ms=%.0f\n", meter.StopMs());
        PrintThreads(meter);
        fflush(stdout);
    }
    return 0;
}

// The part of a thread's time that the board's stand-in for the chip's decoder takes: the board's own, and
// that of the decode threads, which call the board's software decoder and little else.
bool StandsForTheDecoder(const std::string& thread) {
    const std::string decoder = "-decoder";
    return thread.rfind("velto-board/", 0) == 0 ||
           (thread.size() > decoder.size() &&
            thread.compare(thread.size() - decoder.size(), decoder.size(), decoder) == 0);
}

// The clip from the exec to its first picture on the plane, and to its end: the CPU time of the whole tree,
// the board's stand-in for the decoder among it, and the pictures shown.
int PlayVideo(BoardWatch& watch, Server& server, pid_t child, int64_t started) {
    CpuMeter meter({child});
    const auto first = watch.PictureAfter(started, kLoadSeconds);
    const bool ended = first && server.WaitFor("/ended", kLoadSeconds).has_value();
    const double cpu = meter.StopMs();
    if (!first || !ended) {
        fprintf(stderr, "page_bench: the clip %s\n", first ? "never ended" : "showed no picture");
        return 1;
    }
    double decoder = 0;
    for (const auto& [thread, used] : meter.ByThreadMs()) {
        decoder += StandsForTheDecoder(thread) ? used : 0;
    }
    printf("first_frame_ms=%.1f\ncpu_ms=%.0f\nboard_cpu_ms=%.0f\nframes=%llu\n", Ms(started, *first), cpu,
           decoder, static_cast<unsigned long long>(watch.Pictures()));
    PrintThreads(meter);
    return 0;
}

// The seek page's rounds: from each mark to the next picture on the plane, and how many pictures the plane
// showed between the seek and the resume (the new one, or none while paused).
int Seek(BoardWatch& watch, Server& server) {
    for (size_t round = 1; round <= kSeekRounds; ++round) {
        const auto seek = server.WaitForMark("seek", round, kLoadSeconds);
        const auto resume = server.WaitForMark("resume", round, kLoadSeconds);
        if (seek && resume) {
            printf("paused_pictures=%zu\n", watch.PicturesBetween(seek->first, resume->first));
        }
        for (const char* step : {"seek", "resume"}) {
            const auto mark = server.WaitForMark(step, round, kLoadSeconds);
            const auto picture = mark ? watch.PictureAfter(mark->first, 10) : std::nullopt;
            if (!picture) {
                fprintf(stderr, "page_bench: no picture after %s %zu\n", step, round);
                return 1;
            }
            printf("%s_ms=%.1f\n", step, Ms(mark->first, *picture));
        }
    }
    return 0;
}

// When the home page marked its `nth` frame, on the panel; nothing when it didn't in time.
std::optional<int64_t> HomeShown(BoardWatch* watch, Server& server, size_t nth) {
    const auto mark = server.WaitForMark("home", nth, kLoadSeconds);
    if (!mark) {
        fprintf(stderr, "page_bench: home frame %zu never came\n", nth);
        return std::nullopt;
    }
    return watch != nullptr ? watch->Shown(mark->first) : mark->first;
}

// Opens the home's focused tile, waits while the application runs, then kills the application process or
// WebKit's web process, in turn: from each SIGKILL to the home's frame on the panel.
int Recover(BoardWatch& watch, Server& server, pid_t root) {
    board::BoardLink* link = HomeShown(&watch, server, 1) ? watch.Link(1) : nullptr;
    if (link == nullptr) {
        return 1;
    }
    size_t homes = 1;
    for (int round = 0; round < 2 * kRecoveryRounds; ++round) {
        Sleep(std::chrono::seconds(1));
        if (!PressKey(*link, DIKS_OK)) {
            return 1;
        }
        Sleep(std::chrono::seconds(3));
        const bool web = round % 2 == 1;
        const int64_t killed = NowNs();
        KillNamed(root, web ? "WPEWebProcess" : "veltoapp");
        const auto shown = HomeShown(&watch, server, ++homes);
        if (!shown) {
            return 1;
        }
        printf("%s_ms=%.1f\n", web ? "web" : "application", Ms(killed, *shown));
        fflush(stdout);
    }
    return 0;
}

// Ours: OK on the home's tile to the application's frame, EXIT to the home's. The peer's pages go on by
// themselves: from each "go" to the application's frame, from each "back" to the home's.
int Switch(BoardWatch* watch, Server& server, bool peer) {
    board::BoardLink* link = nullptr;
    if (!HomeShown(watch, server, 1) || (!peer && (link = watch->Link(1)) == nullptr)) {
        return 1;
    }
    for (size_t round = 1; round <= kSwitchRounds; ++round) {
        for (const bool open : {true, false}) {
            int64_t asked = 0;
            if (peer) {
                const auto mark = server.WaitForMark(open ? "go" : "back", round, kLoadSeconds);
                asked = mark ? mark->first : 0;
            } else {
                Sleep(std::chrono::seconds(1));
                asked = NowNs();
                asked = PressKey(*link, open ? DIKS_OK : DIKS_EXIT) ? asked : 0;
            }
            const auto mark =
                asked > 0 ? server.WaitForMark(open ? "app" : "home", open ? round : round + 1, kLoadSeconds)
                          : std::nullopt;
            if (!mark) {
                fprintf(stderr, "page_bench: switch %zu never %s\n", round, open ? "opened" : "came back");
                return 1;
            }
            const int64_t shown = watch != nullptr ? watch->Shown(mark->first) : mark->first;
            printf("%s_ms=%.1f\n", open ? "open" : "back", Ms(asked, shown));
            if (!open) {
                printf("back_focus=%s\n", mark->second.c_str());
            }
        }
    }
    return 0;
}

// Frames shown of the animation page for each CPU second: on the board as it flipped them, or as the page
// counted them.
int Animate(Server& server, const std::set<pid_t>& counted, bool board) {
    auto ready = server.WaitFor("/ready", kLoadSeconds);
    if (!ready) {
        fprintf(stderr, "page_bench: the animation never loaded\n");
        return 1;
    }
    std::this_thread::sleep_until(std::chrono::system_clock::time_point(std::chrono::nanoseconds(*ready)) +
                                  std::chrono::seconds(1));
    CpuMeter meter(counted);
    const auto flips = board ? BoardFlips() : std::nullopt;
    const auto reported = server.WaitFor("/frames", 30);
    const double used = meter.StopMs() / 1000.0;
    const auto flipsAfter = board ? BoardFlips() : std::nullopt;
    long long shown = flips && flipsAfter ? *flipsAfter - *flips
                      : reported          ? atoll(server.Value("/frames").c_str())
                                          : 0;
    printf("frames=%lld\ncpu_s=%.2f\nframes_per_cpu_s=%.1f\n", shown, used, used > 0 ? shown / used : 0);
    PrintThreads(meter);
    return 0;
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
std::string PagePath(const Options& options) {
    const std::string clip = options.clip.substr(options.clip.rfind('/') + 1);
    const std::string src = httplib::detail::encode_query_param(options.src);
    if (options.mode == "animation") {
        return "/animation";
    }
    if (options.mode == "idle") {
        return "/idle";
    }
    if (options.mode == "key") {
        return "/keys" + (options.during.empty() ? "" : "?during=" + options.during + "&src=" + src);
    }
    if (options.mode == "switches") {
        return "/home";
    }
    if (options.mode == "switch") {
        return options.peer ? "/switch-home?peer" : "/switch-home";
    }
    if (options.mode == "cold-start" || options.mode == "recovery") {
        return "/rsrc/lan/bench-home.html";
    }
    if (options.mode == "video" || options.mode == "seek") {
        return "/" + options.mode + "?src=" + src;
    }
    if (options.mode == "media") {
        return "/media?clip=" + clip;
    }
    if (options.mode == "av-offset") {
        return "/avsync?clip=" + clip;
    }
    return "/page";
}

// The figures of the mode, once `command` runs.
int Run(const Options& options, Server& server, BoardWatch* watch, pid_t child, pid_t root, int64_t started,
        int64_t spawned) {
    const std::string& mode = options.mode;
    if (mode == "start") {
        auto done = server.WaitFor("/done", kLoadSeconds);
        if (!done) {
            fprintf(stderr, "page_bench: the page never drew its second frame\n");
            return 1;
        }
        printf("start_ms=%.1f\n", Ms(started, watch != nullptr ? watch->Shown(*done) : *done));
        return 0;
    }
    if (mode == "cold-start") {
        const auto shown = HomeShown(watch, server, 1);
        if (shown) {
            printf("cold_start_ms=%.1f\n", Ms(started, *shown));
        }
        return shown ? 0 : 1;
    }
    // Where CPU time is compared, what puts the frames on the panel counts too: the board, or the peer's
    // compositor. The board's surfaces, though, are not the processes' memory.
    std::set<pid_t> counted{watch != nullptr ? child : root};
    if (options.display > 0) {
        counted.insert(options.display);
    }
    if (mode == "idle") {
        return LeaveAlone(server, root, counted, options.windows);
    }
    if (mode == "animation") {
        return Animate(server, counted, options.frames == "board");
    }
    if (mode == "switch") {
        return Switch(watch, server, options.peer);
    }
    if (mode == "switches") {
        return SwitchApplications(server, root);
    }
    if (mode == "media") {
        return CycleMedia(server, root);
    }
    if (mode == "av-offset") {
        return MeasureAvOffset(server, spawned);
    }
    if (watch == nullptr) {
        fprintf(stderr, "page_bench: %s runs on a board only\n", mode.c_str());
        return 2;
    }
    if (mode == "key") {
        return PressKeys(*watch, server);
    }
    if (mode == "video") {
        return PlayVideo(*watch, server, child, started);
    }
    if (mode == "seek") {
        return Seek(*watch, server);
    }
    return Recover(*watch, server, root);
}

int Measure(const Options& options, const std::vector<std::string>& command) {
    Server server;
    if (!options.clip.empty()) {
        server.Clip(options.clip.substr(0, options.clip.rfind('/')));
    }
    if (!options.resources.empty()) {
        server.Resources(options.resources);
    }
    // On a board, its memory is followed from the start; a peer has none.
    std::unique_ptr<BoardWatch> watch = options.frames == "board" ? std::make_unique<BoardWatch>() : nullptr;
    const std::string url = server.Url(PagePath(options));
    const int64_t spawned = NowNs();
    pid_t child = Spawn(command, url);
    if (child < 0) {
        fprintf(stderr, "page_bench: cannot run %s: %s\n", command[0].c_str(), strerror(errno));
        return 1;
    }
    pid_t root = child;
    int64_t started = spawned;
    if (!options.stamp.empty()) {
        auto written = ReadStamp(options.stamp);
        if (!written) {
            fprintf(stderr, "page_bench: %s was never written\n", options.stamp.c_str());
            EndGroup(child);
            return 1;
        }
        started = written->first;
        root = written->second;
    }
    const int status = Run(options, server, watch.get(), child, root, started, spawned);
    EndGroup(child);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    Options options;
    options.mode = argc > 1 ? argv[1] : "";
    if (options.mode == "stamp") {
        return Stamp(argc, argv);
    }
    const std::pair<const char*, std::string*> valued[] = {
        {"--stamp", &options.stamp}, {"--frames", &options.frames}, {"--during", &options.during},
        {"--src", &options.src},     {"--clip", &options.clip},     {"--resources", &options.resources}};
    int at = 2;
    for (; at < argc && strcmp(argv[at], "--") != 0; ++at) {
        const auto named = std::find_if(std::begin(valued), std::end(valued), [&](const auto& option) {
            return strcmp(argv[at], option.first) == 0;
        });
        if (named != std::end(valued) && at + 1 < argc) {
            *named->second = argv[++at];
        } else if (strcmp(argv[at], "--windows") == 0 && at + 1 < argc) {
            options.windows = std::max(1, atoi(argv[++at]));
        } else if (strcmp(argv[at], "--display") == 0 && at + 1 < argc) {
            options.display = atoi(argv[++at]);
        } else if (strcmp(argv[at], "--peer") == 0) {
            options.peer = true;
        }
    }
    const std::set<std::string> modes = {"start",  "idle",     "animation",  "key",
                                         "video",  "seek",     "cold-start", "recovery",
                                         "switch", "switches", "media",      "av-offset"};
    if (modes.count(options.mode) == 0 || at + 1 >= argc) {
        fprintf(stderr,
                "usage: page_bench stamp FILE PROGRAM ARGS...\n"
                "       page_bench MODE [--stamp FILE] [--frames board|page] [--windows N] [--during "
                "load|video]\n"
                "                  [--src URL] [--clip FILE] [--resources FOLDER] [--peer] [--display PID]\n"
                "                  -- COMMAND ARGS...\n");
        return 2;
    }
    return Measure(options, std::vector<std::string>(argv + at + 1, argv + argc));
}
