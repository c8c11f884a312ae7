#pragma once

/// An HTTPS server on loopback whose certificate is self-signed, made when the server starts: no client
/// trusts it.

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace test {

class TlsServer {
public:
    /// `dir` receives the certificate and key files.
    explicit TlsServer(const std::string& dir);
    ~TlsServer();

    std::string Url() const;
    bool IsRunning() const { return m_port > 0; }

private:
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
};

}  // namespace test
