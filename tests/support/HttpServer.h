#pragma once

/// An HTTP server on 127.0.0.1 with a port of its own, serving the pages a test gives it.

#include <httplib.h>

#include <string>
#include <thread>

namespace test {

class HttpServer {
public:
    HttpServer() {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) {
            std::this_thread::yield();
        }
    }
    ~HttpServer() {
        m_server.stop();
        m_thread.join();
    }
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    void Page(const std::string& path, const std::string& body, const std::string& type = "text/html") {
        m_server.Get(path, [body, type](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, type);
        });
    }
    /// Serves the files under `dir` at `prefix`.
    void Mount(const std::string& prefix, const std::string& dir) { m_server.set_mount_point(prefix, dir); }
    httplib::Server& Http() { return m_server; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

}  // namespace test
