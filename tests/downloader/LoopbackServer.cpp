#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace test {

namespace {

constexpr size_t kChunk = 64 * 1024;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool ReadRequest(int fd, HttpRequest& request) {
    std::string data;
    char buffer[4096];
    size_t end = std::string::npos;
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            return false;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    const std::string head = data.substr(0, end);
    request.body = data.substr(end + 4);
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t space = first.find(' ');
    request.method = first.substr(0, space);
    request.path = first.substr(space + 1, first.find(' ', space + 1) - space - 1);
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
        const size_t next = head.find("\r\n", lineEnd + 2);
        const std::string line =
            head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            size_t value = colon + 1;
            while (value < line.size() && line[value] == ' ') {
                ++value;
            }
            request.headers[Lower(line.substr(0, colon))] = line.substr(value);
        }
        lineEnd = next;
    }
    const auto length = request.headers.find("content-length");
    if (length != request.headers.end()) {
        const size_t want = std::stoul(length->second);
        while (request.body.size() < want) {
            const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                return false;
            }
            request.body.append(buffer, static_cast<size_t>(n));
        }
    }
    const auto range = request.headers.find("range");
    if (range != request.headers.end()) {
        long long start = -1;
        long long last = -1;
        if (sscanf(range->second.c_str(), "bytes=%lld-%lld", &start, &last) >= 1) {
            request.rangeStart = start;
            request.rangeEnd = last;
        }
    }
    return true;
}

}  // namespace

bool HttpConnection::Send(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = send(m_fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool HttpConnection::Send(const std::string& data) {
    return Send(data.data(), data.size());
}

void HttpConnection::Stall() {
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
    char sink[4096];
    for (;;) {
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            return;
        }
        if ((fds[0].revents & (POLLHUP | POLLERR)) != 0 || recv(m_fd, sink, sizeof(sink), 0) <= 0) {
            return;
        }
    }
}

std::string VirtualFile::Bytes(int64_t from, int64_t length) {
    std::string bytes(static_cast<size_t>(length), '\0');
    for (int64_t i = 0; i < length; ++i) {
        bytes[static_cast<size_t>(i)] = ByteAt(from + i);
    }
    return bytes;
}

void ServeFile(const HttpRequest& request, HttpConnection& connection, const VirtualFile& file,
               const ServeOptions& options) {
    int64_t start = 0;
    int64_t last = file.size - 1;
    const bool ranged = options.acceptRanges && request.rangeStart >= 0;
    if (ranged) {
        start = std::min(request.rangeStart + options.rangeShift, file.size);
        if (request.rangeEnd >= 0) {
            last = std::min(request.rangeEnd + options.rangeShift, file.size - 1);
        }
    }
    const int64_t length = last - start + 1;
    std::string head = ranged ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    if (options.acceptRanges) {
        head += "Accept-Ranges: bytes\r\n";
    }
    if (ranged) {
        head += "Content-Range: bytes " + std::to_string(start) + "-" + std::to_string(last) + "/" +
                std::to_string(file.size) + "\r\n";
    }
    head += options.chunked ? "Transfer-Encoding: chunked\r\n"
                            : "Content-Length: " + std::to_string(length) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (!connection.Send(head) || request.method == "HEAD") {
        return;
    }
    std::string block;
    for (int64_t sent = 0; sent < length;) {
        int64_t n = std::min<int64_t>(kChunk, length - sent);
        for (const int64_t limit : {options.dropAfter, options.stallAfter}) {
            if (limit >= 0) {
                n = std::min(n, limit - sent);
            }
        }
        if (n <= 0) {
            if (sent == options.stallAfter) {
                connection.Stall();
            }
            return;
        }
        block = VirtualFile::Bytes(start + sent, n);
        if (options.chunked) {
            char size[32];
            snprintf(size, sizeof(size), "%llx\r\n", static_cast<unsigned long long>(n));
            block = size + block + "\r\n";
        }
        if (!connection.Send(block)) {
            return;
        }
        sent += n;
    }
    if (options.chunked) {
        connection.Send("0\r\n\r\n");
    }
}

LoopbackServer::LoopbackServer(Handler handler) : m_handler(std::move(handler)) {
    if (pipe(m_stopPipe) != 0) {
        return;
    }
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(m_listenFd, 64) != 0 ||
        getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return;
    }
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    if (m_stopPipe[1] >= 0) {
        close(m_stopPipe[1]);
        m_stopPipe[1] = -1;
    }
    if (m_acceptor.joinable()) {
        m_acceptor.join();
    }
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        workers.swap(m_workers);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    close(m_listenFd);
    close(m_stopPipe[0]);
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void LoopbackServer::AcceptLoop() {
    pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0 || fds[1].revents != 0) {
            return;
        }
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        const int index = m_connections++;
        std::lock_guard<std::mutex> lock(m_lock);
        m_workers.emplace_back([this, fd, index] { Serve(fd, index); });
    }
}

void LoopbackServer::Serve(int fd, int index) {
    HttpRequest request;
    if (ReadRequest(fd, request)) {
        HttpConnection connection(fd, m_stopPipe[0]);
        m_handler(request, index, connection);
    }
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

}  // namespace test
