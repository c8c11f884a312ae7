#include "BoardLink.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace board {
namespace {

std::mutex g_mutex;  // guards the two below
// Never freed but in a forked child: DirectFB's exit handlers still use the mapping after main returns.
BoardLink* g_link = nullptr;
pid_t g_pid = 0;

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
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, kSocketPath, sizeof(addr.sun_path) - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

BoardLink* BoardLink::Connect() {
    int fd = ConnectRaw();
    if (fd < 0) {
        return nullptr;
    }
    Request hello{};
    hello.op = Op::Hello;
    Reply reply{};
    int memfd = -1;
    if (send(fd, &hello, sizeof(hello), MSG_NOSIGNAL) != sizeof(hello) ||
        !ReceiveWithFd(fd, &reply, &memfd) || memfd < 0) {
        close(fd);
        return nullptr;
    }
    void* base = mmap(nullptr, kMemorySize, PROT_READ | PROT_WRITE, MAP_SHARED, memfd, 0);
    close(memfd);
    if (base == MAP_FAILED || static_cast<Shared*>(base)->magic != kMagic) {
        close(fd);
        return nullptr;
    }
    return new BoardLink(fd, static_cast<uint8_t*>(base));
}

BoardLink* BoardLink::Get() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_link != nullptr && g_pid == getpid()) {
        return g_link;
    }
    // A forked child must not speak on its parent's connection: the board keeps each process's
    // belongings apart by connection.
    delete g_link;
    g_link = Connect();
    g_pid = getpid();
    return g_link;
}

BoardLink::~BoardLink() {
    munmap(m_base, kMemorySize);
    close(m_fd);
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
    if (send(m_fd, &request, sizeof(request), MSG_NOSIGNAL) != sizeof(request)) {
        return false;
    }
    ssize_t n;
    do {
        n = recv(m_fd, reply, sizeof(*reply), 0);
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
