#pragma once

/// A raw HTTP/1.1 server on loopback that can misbehave in ways a complete server library won't: it drops
/// connections mid-body, stalls, lies about ranges. One request per connection, each on its own thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

struct HttpRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // keys in lower case
    std::string body;
    int64_t rangeStart = -1;  // from "Range: bytes=N-" or "bytes=N-M"; −1 without one
    int64_t rangeEnd = -1;    // inclusive; −1 for an open range
};

class HttpConnection {
public:
    HttpConnection(int fd, int stopFd) : m_fd(fd), m_stopFd(stopFd) {}
    /// False once the peer has gone.
    bool Send(const std::string& data);
    bool Send(const char* data, size_t size);
    /// Blocks until the peer closes or the server stops.
    void Stall();

private:
    int m_fd;
    int m_stopFd;
};

/// The bytes of a resource that is computed, not stored: any size, nothing on disk.
struct VirtualFile {
    int64_t size = 0;
    static char ByteAt(int64_t offset) {
        const auto x = static_cast<uint64_t>(offset);
        return static_cast<char>((x * 2654435761u) >> 13 ^ (x >> 32));
    }
    static std::string Bytes(int64_t from, int64_t length);
};

/// How `ServeFile` answers.
struct ServeOptions {
    bool acceptRanges = true;  // announce and honour byte ranges
    int64_t rangeShift = 0;    // a wrong range: serve and announce the range this far off the request
    bool chunked = false;      // no length, chunked coding
    int64_t dropAfter = -1;    // close after this many body bytes
    int64_t stallAfter = -1;   // stop sending after this many body bytes, until the client gives up
};

/// Answers a GET for `file` as `options` say.
void ServeFile(const HttpRequest& request, HttpConnection& connection, const VirtualFile& file,
               const ServeOptions& options);

class LoopbackServer {
public:
    /// `index` counts the connections so far, from 0.
    using Handler = std::function<void(const HttpRequest& request, int index, HttpConnection& connection)>;

    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path = "/file") const;
    int Connections() const { return m_connections.load(); }

private:
    void AcceptLoop();
    void Serve(int fd, int index);

    Handler m_handler;
    int m_listenFd = -1;
    int m_stopPipe[2] = {-1, -1};
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::thread m_acceptor;
    std::mutex m_lock;  // guards the field below
    std::vector<std::thread> m_workers;
};

}  // namespace test
