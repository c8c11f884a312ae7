#include "Board.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "BoardEnvironment.h"
#include "mi/BoardLink.h"

namespace board {
namespace {

constexpr char kPlatformPipe[] = "/tmp/ssd_apm_input";
constexpr char kSupervisorPipe[] = "/tmp/velto_svc_input";

/// The record of the platform's pipes: int32 type, int32 data, char text[256].
struct PipeRecord {
    int32_t type;
    int32_t data;
    char text[256];
};
static_assert(sizeof(PipeRecord) == 264);

enum PipeType : int32_t { kControl = 1 };
enum PipeControl : int32_t { kFocusRequest = 6, kFocusRelease = 7, kHomeRequest = 9 };

void InitShared(uint8_t* memory) {
    auto* shared = new (memory) Shared{};
    shared->magic = kMagic;
    shared->size = sizeof(Shared);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&shared->lock, &attr);
    pthread_mutexattr_destroy(&attr);
    // As the platform leaves it at power-up: the panel lit at 1280x720, 60 Hz, the video layer on.
    DisplayState& d = shared->display;
    d.pubAttr.eIntfType = E_MI_DISP_INTF_TTL;
    d.pubAttr.eIntfSync = E_MI_DISP_OUTPUT_720P60;
    d.pubAttr.stSyncInfo.u16Hact = 1280;
    d.pubAttr.stSyncInfo.u16Vact = 720;
    d.pubAttr.stSyncInfo.u32FrameRate = kRefreshRate;
    d.deviceEnabled = d.layerBound = d.layerEnabled = true;
}

bool BoardAlreadyRuns() {
    return UniqueFd(BoardLink::ConnectRaw()).valid();
}

UniqueFd Listen(std::string* error) {
    unlink(kSocketPath);
    UniqueFd fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, kSocketPath, sizeof(addr.sun_path) - 1);
    if (!fd.valid() || bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        listen(fd.get(), 16) != 0) {
        *error = std::string("cannot listen on ") + kSocketPath + ": " + strerror(errno);
        return UniqueFd();
    }
    return fd;
}

// The platform's pipe, opened for reading and writing so that it never reports an end when a sender
// closes it.
UniqueFd MakePlatformPipe(std::string* error) {
    unlink(kPlatformPipe);
    UniqueFd fd;
    if (mkfifo(kPlatformPipe, 0666) == 0) {
        fd.Reset(open(kPlatformPipe, O_RDWR | O_NONBLOCK | O_CLOEXEC));
    }
    if (!fd.valid()) {
        *error = std::string("cannot make ") + kPlatformPipe + ": " + strerror(errno);
    }
    return fd;
}

bool SendWithFd(int fd, const Reply& reply, int passed) {
    char control[CMSG_SPACE(sizeof(int))] = {};
    iovec io{const_cast<Reply*>(&reply), sizeof(reply)};
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    memcpy(CMSG_DATA(c), &passed, sizeof(int));
    return sendmsg(fd, &msg, MSG_NOSIGNAL) == sizeof(reply);
}

}  // namespace

std::unique_ptr<Board> Board::Create(std::string* error) {
    if (BoardAlreadyRuns()) {
        *error = "a board already runs here";
        return nullptr;
    }
    UniqueFd memfd(memfd_create("velto-board", MFD_CLOEXEC));
    if (!memfd.valid() || ftruncate(memfd.get(), kMemorySize) != 0) {
        *error = std::string("cannot make the board's memory: ") + strerror(errno);
        return nullptr;
    }
    Mapping memory(memfd.get(), kMemorySize);
    if (!memory.valid()) {
        *error = std::string("cannot map the board's memory: ") + strerror(errno);
        return nullptr;
    }
    InitShared(memory.get());
    UniqueFd listener = Listen(error);
    UniqueFd pipe = listener.valid() ? MakePlatformPipe(error) : UniqueFd();
    if (!pipe.valid()) {
        return nullptr;
    }
    return std::unique_ptr<Board>(
        new Board(std::move(memfd), std::move(memory), std::move(listener), std::move(pipe)));
}

Board::Board(UniqueFd memfd, Mapping memory, UniqueFd listener, UniqueFd platformPipe)
    : m_memfd(std::move(memfd)),
      m_memory(std::move(memory)),
      m_listener(std::move(listener)),
      m_platformPipe(std::move(platformPipe)),
      m_sound(shared(), reinterpret_cast<const int16_t*>(m_memory.get() + kSoundRingOffset)) {}

Board::~Board() {
    m_sound.Stop();
    unlink(kPlatformPipe);
    unlink(kSocketPath);
}

namespace {

// posix_spawnp() tells of a program that can't be started by its result; but where the spawn is emulated by
// a fork, as under a user-mode emulator, the child's exec fails unseen. Looking first tells it either way.
bool CanExecute(const char* program) {
    if (strchr(program, '/') != nullptr) {
        return access(program, X_OK) == 0;
    }
    const char* path = getenv("PATH");
    const std::string folders = path != nullptr ? path : "/bin:/usr/bin";
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        if (access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    errno = ENOENT;
    return false;
}

}  // namespace

pid_t Board::Start(char* const* argv) {
    if (!CanExecute(argv[0])) {
        return -1;
    }
    std::vector<std::string> environment = CommandEnvironment();
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& item : environment) {
        envp.push_back(item.data());
    }
    envp.push_back(nullptr);
    // DirectFB's fatal paths signal the whole process group: give the command a session of its own. Spawned,
    // not forked, as the window's thread runs beside this one.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], nullptr, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return pid;
}

int Board::Run(char* const* argv) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGCHLD);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    const UniqueFd sigfd(signalfd(-1, &signals, SFD_CLOEXEC));
    m_child = Start(argv);
    if (m_child < 0 || !sigfd.valid()) {
        fprintf(stderr, "velto-board: cannot run %s: %s\n", argv[0], strerror(errno));
        return 127;
    }
    int status = 0;
    for (bool running = true; running;) {
        std::vector<pollfd> fds = {
            {sigfd.get(), POLLIN, 0}, {m_listener.get(), POLLIN, 0}, {m_platformPipe.get(), POLLIN, 0}};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& [fd, client] : m_clients) {
                fds.push_back({fd, POLLIN, 0});
            }
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            continue;
        }
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info{};
            if (read(sigfd.get(), &info, sizeof(info)) == sizeof(info) && info.ssi_signo != SIGCHLD) {
                kill(m_child, int(info.ssi_signo));
            }
            if (waitpid(m_child, &status, WNOHANG) == m_child) {
                running = false;
            }
        }
        if (fds[1].revents & POLLIN) {
            Accept();
        }
        if (fds[2].revents & POLLIN) {
            ReadPlatformPipe();
        }
        for (size_t i = 3; i < fds.size(); ++i) {
            if (fds[i].revents != 0 && !Serve(fds[i].fd)) {
                Drop(fds[i].fd);
            }
        }
    }
    if (WIFSIGNALED(status)) {
        fprintf(stderr, "velto-board: %s ended by signal %d (%s)\n", argv[0], WTERMSIG(status),
                strsignal(WTERMSIG(status)));
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

void Board::Terminate() {
    if (m_child > 0) {
        kill(m_child, SIGTERM);
    }
}

void Board::Accept() {
    UniqueFd fd(accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd.valid()) {
        return;
    }
    ucred cred{};
    socklen_t len = sizeof(cred);
    getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len);
    std::lock_guard<std::mutex> lock(m_mutex);
    const int key = fd.get();
    m_clients[key] = Client{std::move(fd), cred.pid, false};
}

bool Board::Serve(int fd) {
    Request request{};
    const ssize_t n = recv(fd, &request, sizeof(request), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return true;
    }
    if (n != sizeof(request)) {
        return false;
    }
    const Reply reply = Handle(fd, request);
    if (request.op == Op::Hello) {
        return SendWithFd(fd, reply, m_memfd.get());
    }
    return send(fd, &reply, sizeof(reply), MSG_NOSIGNAL) == sizeof(reply);
}

void Board::Drop(int fd) {
    bool changed = false;
    pid_t pid = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pid = m_clients[fd].pid;
        m_clients.erase(fd);
        if (m_layerOwner == fd) {
            m_layer = LayerView{};
            m_layerOwner = -1;
            changed = true;
        }
    }
    m_allocator.ReleaseAll(fd);
    if (m_soundOwner == fd) {
        m_sound.Stop();
        m_soundOwner = -1;
    }
    // The video plane of a process that died goes dark with it.
    {
        DisplayLock lock(shared());
        DisplayState& display = shared().display;
        if (display.portEnabled && display.portOwner == pid) {
            bool stillConnected = false;
            {
                std::lock_guard<std::mutex> clients(m_mutex);
                for (const auto& [other, client] : m_clients) {
                    stillConnected = stillConnected || client.pid == pid;
                }
            }
            if (!stillConnected) {
                display.portEnabled = false;
                display.portOwner = 0;
                memset(m_memory.get() + kVideoPlaneOffset, 0, kVideoPlaneSize);
                changed = true;
            }
        }
    }
    if (changed && m_onChange) {
        m_onChange();
    }
}

int Board::SendInput(const InputEvent& event) {
    std::lock_guard<std::mutex> lock(m_mutex);
    int status = -ENOTCONN;
    for (const auto& [fd, client] : m_clients) {
        if (client.subscriber) {
            // A reader that has fallen behind loses the event, as a device whose buffer is full drops it.
            if (send(fd, &event, sizeof(event), MSG_NOSIGNAL | MSG_DONTWAIT) == sizeof(event)) {
                status = 0;
            } else if (status != 0) {
                status = -EAGAIN;
            }
        }
    }
    return status;
}

int Board::SendInputs(std::initializer_list<InputEvent> events) {
    for (const InputEvent& event : events) {
        if (const int status = SendInput(event); status != 0) {
            return status;
        }
    }
    return 0;
}

LayerView Board::Layer() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_layer;
}

void Board::ReadPlatformPipe() {
    PipeRecord record{};
    while (read(m_platformPipe.get(), &record, sizeof(record)) == sizeof(record)) {
        if (record.type == kControl && record.data == kFocusRequest) {
            fprintf(stderr, "velto-board: the application takes the focus\n");
        } else if (record.type == kControl && record.data == kFocusRelease) {
            fprintf(stderr, "velto-board: the application leaves the focus\n");
        } else {
            fprintf(stderr, "velto-board: platform record type %d data %d\n", record.type, record.data);
        }
    }
}

int Board::SendHome(const char* url) {
    PipeRecord record{kControl, kHomeRequest, {}};
    if (strlen(url) >= sizeof(record.text)) {
        return -ENAMETOOLONG;
    }
    strcpy(record.text, url);
    const UniqueFd fd(open(kSupervisorPipe, O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        return -ENXIO;
    }
    return write(fd.get(), &record, sizeof(record)) == sizeof(record) ? 0 : -EIO;
}

}  // namespace board
