#pragma once

/// A port on loopback that refuses connections, for tests of what a client does when no server is there.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace test {

/// Bound for as long as it lives and never listened on: a connection to it is refused, and no server that
/// another test starts meanwhile can take the port. Its number is 0, on which nothing listens either, when
/// no port could be bound.
class RefusedPort {
public:
    RefusedPort() : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_number = ntohs(address.sin_port);
        }
    }
    ~RefusedPort() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;

    int Number() const { return m_number; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_number) + path;
    }

private:
    int m_fd;
    int m_number = 0;
};

}  // namespace test
