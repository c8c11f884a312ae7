#include "BoardHarness.h"

#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>

#include "support/TimeScale.h"

namespace board_test {
namespace {

namespace fs = std::filesystem;

void WriteFile(const char* path, const std::string& text) {
    std::ofstream(path) << text;
}

// This process's environment, each NAME=value item of `overrides` taking the place of that variable.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> merged;
    for (char** at = environ; *at != nullptr; ++at) {
        const std::string item = *at;
        const std::string prefix = item.substr(0, item.find('=') + 1);
        const bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const std::string& o) {
            return o.compare(0, prefix.size(), prefix) == 0;
        });
        if (!replaced) {
            merged.push_back(item);
        }
    }
    merged.insert(merged.end(), overrides.begin(), overrides.end());
    return merged;
}

std::vector<char*> Pointers(std::vector<std::string>& items) {
    std::vector<char*> pointers;
    pointers.reserve(items.size() + 1);
    for (std::string& item : items) {
        pointers.push_back(item.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Starts argv with its output on two pipes; the child gets a session of its own. Spawned, not forked: a
// forked copy of this many-threaded process may hang before its exec on a lock another thread held.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int* out, int* err) {
    int o[2], e[2];
    if (pipe2(o, O_CLOEXEC) != 0) {
        return -1;
    }
    if (pipe2(e, O_CLOEXEC) != 0) {
        close(o[0]);
        close(o[1]);
        return -1;
    }
    std::vector<std::string> args = argv, environment = MergedEnvironment(env);
    const std::vector<char*> argp = Pointers(args), envp = Pointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, o[1], 1);
    posix_spawn_file_actions_adddup2(&actions, e[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    if (posix_spawn(&pid, argp[0], &actions, &attributes, argp.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(o[1]);
    close(e[1]);
    *out = o[0];
    *err = e[0];
    return pid;
}

// Kills a spawned program and its session. The program itself too: under the emulator a spawn is a fork,
// whose copy may hang before it makes its session (on a lock that another thread held), and then holds the
// pipes.
void KillSession(pid_t pid) {
    if (pid > 0) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
    }
}

// Reads what is there from the two pipes, waiting at most timeoutMs; false once both are closed.
bool ReadSome(int* out, int* err, std::string* outText, std::string* errText, int timeoutMs) {
    pollfd fds[2] = {{*out, POLLIN, 0}, {*err, POLLIN, 0}};
    if (*out < 0 && *err < 0) {
        return false;
    }
    if (poll(fds, 2, timeoutMs) <= 0) {
        return true;
    }
    int* fd[2] = {out, err};
    std::string* text[2] = {outText, errText};
    for (int i = 0; i < 2; ++i) {
        if (fds[i].revents == 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(*fd[i], buffer, sizeof(buffer));
        if (n > 0) {
            text[i]->append(buffer, size_t(n));
        } else {
            close(*fd[i]);
            *fd[i] = -1;
        }
    }
    return true;
}

}  // namespace

void EnterPrivateTmp() {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    // A checkout under /tmp would vanish under the new /tmp: keep a handle on its top folder.
    fs::path keep;
    if (auto it = exe.begin(); ++it != exe.end() && *it == "tmp" && ++it != exe.end()) {
        keep = fs::path("/tmp") / *it;
    }
    const int keptFd = keep.empty() ? -1 : open(keep.c_str(), O_PATH | O_DIRECTORY);
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
        WriteFile("/proc/self/setgroups", "deny");
        WriteFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
        WriteFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    } else if (errno != EINVAL || !test::Emulated() || unshare(CLONE_NEWNS) != 0) {
        // EINVAL: a process with threads can't enter a user namespace, and under the emulator, which runs a
        // thread of its own, each test is one. Its wrapper gives it the rights for a mount namespace alone
        // instead. Natively a thread here is a fault of the test: the others would keep the shared /tmp.
        perror("unshare");
        abort();
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/tmp", "tmpfs", 0, nullptr) != 0) {
        perror("mount");
        abort();
    }
    if (keptFd >= 0) {
        mkdir(keep.c_str(), 0755);
        const std::string from = "/proc/self/fd/" + std::to_string(keptFd);
        mount(from.c_str(), keep.c_str(), nullptr, MS_BIND | MS_REC, nullptr);
        close(keptFd);
    }
}

std::string BoardPath() {
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "velto-board").string();
}

std::string TestProgram(const std::string& name) {
    return (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
}

Result RunProgram(const std::vector<std::string>& argv) {
    Result result;
    int out = -1, err = -1;
    const pid_t pid = Spawn(argv, {}, &out, &err);
    const auto end = std::chrono::steady_clock::now() + test::Scaled(std::chrono::seconds(20));
    while (ReadSome(&out, &err, &result.out, &result.err, 100)) {
        if (std::chrono::steady_clock::now() >= end) {
            KillSession(pid);
        }
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    return result;
}

bool WaitForBoard(std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + test::Scaled(deadline);
    while (Verb({"stats"}).status != 0) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        poll(nullptr, 0, 20);
    }
    return true;
}

Result Verb(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {BoardPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

std::vector<std::string> Idle(std::chrono::seconds lifetime) {
    const auto scaled = std::chrono::duration_cast<std::chrono::seconds>(test::Scaled(lifetime));
    return {"/bin/sleep", std::to_string(scaled.count())};
}

BoardProcess::BoardProcess(const std::vector<std::string>& command, const std::vector<std::string>& env) {
    std::vector<std::string> argv = {BoardPath(), "run", "--headless", "--"};
    argv.insert(argv.end(), command.begin(), command.end());
    m_pid = Spawn(argv, env, &m_outFd, &m_errFd);
}

BoardProcess::~BoardProcess() {
    if (m_pid > 0 && m_status < 0) {
        kill(m_pid, SIGTERM);
        if (Wait(std::chrono::seconds(5)) < 0) {
            KillSession(m_pid);
            waitpid(m_pid, nullptr, 0);
        }
    }
    for (int fd : {m_outFd, m_errFd}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void BoardProcess::Drain(int timeoutMs) {
    ReadSome(&m_outFd, &m_errFd, &m_out, &m_err, timeoutMs);
}

bool BoardProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + test::Scaled(deadline);
    while (m_out.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= end || (m_outFd < 0 && m_errFd < 0)) {
            return false;
        }
        Drain(50);
    }
    return true;
}

int BoardProcess::Wait(std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + test::Scaled(deadline);
    while (m_status < 0 && std::chrono::steady_clock::now() < end) {
        Drain(20);
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
    return m_status;
}

std::string BoardProcess::Ending() const {
    constexpr size_t kTail = 3000;
    const auto tail = [](const std::string& text) {
        return text.size() <= kTail ? text : "[...]" + text.substr(text.size() - kTail);
    };
    return "\n--- its output ends:\n" + tail(m_out) + "\n--- its errors end:\n" + tail(m_err);
}

void BoardProcess::Signal(int signal) {
    kill(m_pid, signal);
}

Picture Screenshot() {
    Picture picture;
    const std::string path = "/tmp/screenshot.png";
    if (Verb({"screenshot", path}).status != 0) {
        return picture;
    }
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(png);
        picture.width = cairo_image_surface_get_width(png);
        picture.height = cairo_image_surface_get_height(png);
        const int stride = cairo_image_surface_get_stride(png);
        const unsigned char* data = cairo_image_surface_get_data(png);
        for (int y = 0; y < picture.height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
            picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
        }
    }
    cairo_surface_destroy(png);
    return picture;
}

int64_t Stat(const std::string& name) {
    const Result result = Verb({"stats"});
    std::smatch match;
    const std::regex pattern("\"" + name + "\": ([0-9]+)");
    if (result.status != 0 || !std::regex_search(result.out, match, pattern)) {
        return -1;
    }
    return std::stoll(match[1]);
}

}  // namespace board_test
