#include "BoardLink.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace board {
namespace {

std::mutex g_mutex;  // guards the three below
// Released on purpose, never destroyed at exit: DirectFB's exit handlers still use the mapping after main
// returns. Only a forked child replaces it.
std::unique_ptr<BoardLink>* g_link = new std::unique_ptr<BoardLink>;
pid_t g_pid = 0;
// Links to boards that have gone, kept mapped for whoever still holds their memory.
std::vector<std::unique_ptr<BoardLink>>* g_gone = new std::vector<std::unique_ptr<BoardLink>>;

bool HungUp(int fd) {
    pollfd p{fd, POLLRDHUP, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool ReceiveWithFd(int fd, Reply* reply, int* received) {
    char control[CMSG_SPACE(sizeof(int))] = {};
    iovec io{reply, sizeof(*reply)};
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    ssize_t n;
    do {
        n = recvmsg(fd, &msg, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    if (n != sizeof(*reply)) {
        return false;
    }
    *received = -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
            memcpy(received, CMSG_DATA(c), sizeof(int));
        }
    }
    return true;
}

}  // namespace

int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// A sequence lock: every access is sequentially consistent, so that a reader who finds the same even
// sequence before and after read both values of one change.
void SoundState::Advance(uint64_t count, int64_t ns) {
    sequence.fetch_add(1);
    playedNs.store(ns);
    played.store(count);
    sequence.fetch_add(1);
}

void SoundState::PlayedAt(uint64_t* count, int64_t* ns) const {
    for (;;) {
        const uint32_t before = sequence.load();
        *count = played.load();
        *ns = playedNs.load();
        if ((before & 1) == 0 && sequence.load() == before) {
            return;
        }
    }
}

bool PanelSize(const MI_DISP_PubAttr_t& attr, uint32_t* width, uint32_t* height) {
    switch (attr.eIntfSync) {
        case E_MI_DISP_OUTPUT_720P60:
            *width = 1280;
            *height = 720;
            return true;
        case E_MI_DISP_OUTPUT_1080P60:
            *width = 1920;
            *height = 1080;
            return true;
        case E_MI_DISP_OUTPUT_USER:
            *width = attr.stSyncInfo.u16Hact;
            *height = attr.stSyncInfo.u16Vact;
            return *width > 0 && *height > 0 && *width <= kMaxPanelWidth && *height <= kMaxPanelHeight;
    }
    return false;
}

int BoardLink::ConnectRaw() {
    UniqueFd fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, kSocketPath, sizeof(addr.sun_path) - 1);
    if (!fd.valid() || connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        return -1;
    }
    return fd.Release();
}

std::unique_ptr<BoardLink> BoardLink::Connect() {
    UniqueFd fd(ConnectRaw());
    if (!fd.valid()) {
        return nullptr;
    }
    Request hello{};
    hello.op = Op::Hello;
    Reply reply{};
    int received = -1;
    if (send(fd.get(), &hello, sizeof(hello), MSG_NOSIGNAL) != sizeof(hello) ||
        !ReceiveWithFd(fd.get(), &reply, &received)) {
        return nullptr;
    }
    const UniqueFd memfd(received);
    Mapping memory(memfd.get(), kMemorySize);
    if (!memory.valid() || reinterpret_cast<const Shared*>(memory.get())->magic != kMagic) {
        return nullptr;
    }
    return std::unique_ptr<BoardLink>(new BoardLink(std::move(fd), std::move(memory)));
}

BoardLink* BoardLink::Get() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (*g_link && g_pid == getpid()) {
        if (!HungUp((*g_link)->m_fd.get())) {
            return g_link->get();
        }
        // The board this process spoke to has ended; another may run by now.
        g_gone->push_back(std::move(*g_link));
    }
    // A forked child must not speak on its parent's connection: the board keeps each process's
    // belongings apart by connection.
    *g_link = Connect();
    g_pid = getpid();
    return g_link->get();
}

uint32_t BoardLink::panelWidth() const {
    uint32_t width = 0, height = 0;
    DisplayLock lock(shared());
    PanelSize(shared().display.pubAttr, &width, &height);
    return width;
}

uint32_t BoardLink::panelHeight() const {
    uint32_t width = 0, height = 0;
    DisplayLock lock(shared());
    PanelSize(shared().display.pubAttr, &width, &height);
    return height;
}

bool BoardLink::Call(const Request& request, Reply* reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (send(m_fd.get(), &request, sizeof(request), MSG_NOSIGNAL) != sizeof(request)) {
        return false;
    }
    ssize_t n;
    do {
        n = recv(m_fd.get(), reply, sizeof(*reply), 0);
    } while (n < 0 && errno == EINTR);
    return n == sizeof(*reply);
}

void BoardLink::Bump(Counter counter, uint64_t by) const {
    shared().counters[static_cast<size_t>(counter)].fetch_add(by, std::memory_order_relaxed);
}

DisplayLock::DisplayLock(Shared& shared) : m_shared(shared) {
    if (pthread_mutex_lock(&m_shared.lock) == EOWNERDEAD) {
        pthread_mutex_consistent(&m_shared.lock);
    }
}

DisplayLock::~DisplayLock() {
    pthread_mutex_unlock(&m_shared.lock);
}

}  // namespace board
