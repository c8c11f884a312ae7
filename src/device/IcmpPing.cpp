#include "device/IcmpPing.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

constexpr uint8_t kEchoReply = 0;
constexpr uint8_t kUnreachable = 3;
constexpr uint8_t kPortUnreachable = 3;
constexpr uint8_t kTimeExceeded = 11;
constexpr uint8_t kEchoRequest = 8;
constexpr int kMaxHops = 63;

uint16_t InternetChecksum(const unsigned char* data, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) {
        sum += static_cast<uint32_t>(data[i] | (data[i + 1] << 8));
    }
    if (length % 2 != 0) {
        sum += data[length - 1];
    }
    while (sum >> 16) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return static_cast<uint16_t>(~sum);
}

void PutLittle16(unsigned char* at, uint16_t value) {
    at[0] = static_cast<unsigned char>(value & 0xff);
    at[1] = static_cast<unsigned char>(value >> 8);
}

uint16_t GetLittle16(const unsigned char* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

using Clock = std::chrono::steady_clock;

// Waits until `fd` can be read or `deadline` has passed: 1 readable, 0 timed out, -1 failed.
// poll, not select: a process with many descriptors may give the socket a number past FD_SETSIZE.
int WaitReadable(int fd, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready > 0 && (entry.revents & POLLIN) == 0) {
            return -1;
        }
        return ready;
    }
}

std::string DottedText(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof(text));
    return text;
}

}  // namespace

bool IcmpPing::OpenAndResolve(const std::string& host, std::string& error) {
    m_socket.Reset(socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (!m_socket.IsValid()) {
        error = strerror(errno);
        return false;
    }
    const int size = 50 * 1024;
    setsockopt(m_socket.Get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    memset(&m_destination, 0, sizeof(m_destination));
    m_destination.sin_family = AF_INET;
    in_addr address{};
    if (inet_aton(host.c_str(), &address) != 0) {
        m_destination.sin_addr = address;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        error = "unknow host " + host;
        CloseSocket();
        return false;
    }
    m_destination.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

void IcmpPing::CloseSocket() {
    m_socket.Reset();
}

size_t BuildEchoRequest(unsigned char* out, uint16_t identifier, uint16_t sequence, const timeval& sent) {
    memset(out, 0, IcmpPing::kPacketSize);
    out[0] = kEchoRequest;
    out[1] = 0;
    // Identifier and sequence go in the processor's byte order, as peers of this system expect.
    PutLittle16(out + 4, identifier);
    PutLittle16(out + 6, sequence);
    const uint32_t seconds = static_cast<uint32_t>(sent.tv_sec);
    const uint32_t micros = static_cast<uint32_t>(sent.tv_usec);
    memcpy(out + 8, &seconds, 4);
    memcpy(out + 12, &micros, 4);
    const uint16_t checksum = InternetChecksum(out, IcmpPing::kPacketSize);
    memcpy(out + 2, &checksum, 2);
    return IcmpPing::kPacketSize;
}

size_t IcmpPing::BuildRequest(uint16_t sequence) {
    timeval now{};
    gettimeofday(&now, nullptr);
    return BuildEchoRequest(m_send, static_cast<uint16_t>(m_pid & 0xffff), sequence, now);
}

bool IcmpPing::SendRequest(uint16_t sequence) {
    const size_t length = BuildRequest(sequence);
    return sendto(m_socket.Get(), m_send, length, 0, reinterpret_cast<const sockaddr*>(&m_destination),
                  sizeof(m_destination)) == static_cast<ssize_t>(length);
}

bool ParseEchoReply(const unsigned char* packet, size_t length, uint16_t identifier, PingReply& reply) {
    if (length < 20) {
        return false;
    }
    const size_t header = static_cast<size_t>(packet[0] & 0x0f) * 4;
    if (header < 20 || header > length || length - header < 8) {
        return false;
    }
    const unsigned char* icmp = packet + header;
    const uint8_t type = icmp[0];
    const uint8_t code = icmp[1];
    if (type == kEchoReply && GetLittle16(icmp + 4) == identifier) {
        reply.sequence = GetLittle16(icmp + 6);
        reply.length = static_cast<int32_t>(length - header);
        reply.ttl = packet[8];
    } else if (!(type == kUnreachable && code == kPortUnreachable) && !(type == kTimeExceeded && code == 0)) {
        return false;
    }
    reply.type = type;
    return true;
}

bool IcmpPing::Ping(const std::string& host, int count, PingResult& result) {
    m_sent = 0;
    m_received = 0;
    result.replies.clear();
    m_count = count;
    m_pid = getpid();
    result.dataLength = kDataLength;
    if (!OpenAndResolve(host, result.error)) {
        return false;
    }
    result.address = DottedText(m_destination.sin_addr);
    while (m_sent < m_count) {
        ++m_sent;
        SendRequest(++m_sequence);
    }
    const auto deadline = Clock::now() + std::chrono::seconds(kReplyWaitSeconds);  // one budget for the run
    for (int attempt = 0; attempt < m_count; ++attempt) {
        for (;;) {
            const int ready = WaitReadable(m_socket.Get(), deadline);
            if (ready < 0) {
                break;
            }
            PingReply reply;
            if (ready == 0) {
                result.replies.push_back(reply);
                break;
            }
            socklen_t fromLength = sizeof(m_from);
            const ssize_t got = recvfrom(m_socket.Get(), m_receive, sizeof(m_receive), 0,
                                         reinterpret_cast<sockaddr*>(&m_from), &fromLength);
            if (got < 0) {
                break;
            }
            reply.source = DottedText(m_from.sin_addr);
            if (reply.source != result.address ||
                !ParseEchoReply(m_receive, static_cast<size_t>(got), static_cast<uint16_t>(m_pid & 0xffff),
                                reply)) {
                continue;  // not ours: wait again within what is left of the time-out
            }
            reply.replied = true;
            result.replies.push_back(reply);
            ++m_received;
            break;
        }
    }
    result.sent = m_sent;
    result.received = m_received;
    CloseSocket();
    return true;
}

std::string IcmpPing::TraceRoute(const std::string& host) {
    std::string error;
    m_pid = getpid();
    if (!OpenAndResolve(host, error)) {
        return std::string();
    }
    const std::string destination = DottedText(m_destination.sin_addr);
    std::string hops;
    bool reached = false;
    for (int ttl = 1; ttl <= kMaxHops && !reached; ++ttl) {
        setsockopt(m_socket.Get(), IPPROTO_IP, IP_TTL, &ttl, sizeof(ttl));
        SendRequest(++m_sequence);
        if (WaitReadable(m_socket.Get(), Clock::now() + std::chrono::seconds(kReplyWaitSeconds)) <= 0) {
            continue;
        }
        socklen_t fromLength = sizeof(m_from);
        const ssize_t got = recvfrom(m_socket.Get(), m_receive, sizeof(m_receive), 0,
                                     reinterpret_cast<sockaddr*>(&m_from), &fromLength);
        PingReply reply;
        if (got < 0 || !ParseEchoReply(m_receive, static_cast<size_t>(got),
                                       static_cast<uint16_t>(m_pid & 0xffff), reply)) {
            continue;
        }
        const std::string source = DottedText(m_from.sin_addr);
        hops += " " + std::to_string(ttl) + " " + source + ", ";
        reached = source == destination;
    }
    CloseSocket();
    return reached ? hops : std::string();
}
