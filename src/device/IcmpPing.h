#pragma once

/// ICMP echo over a raw socket (which needs the privilege to open one).

#include <netinet/in.h>
#include <sys/time.h>

#include <cstdint>
#include <list>
#include <string>

#include "base/PosixHandles.h"

struct PingReply {
    int32_t sequence = 0;
    int32_t length = 0;  // ICMP bytes after the IP header
    int32_t ttl = 0;
    std::string source;
    bool replied = false;  // false: the wait timed out
    int32_t type = 0;
};

struct PingResult {
    int32_t dataLength = 0;
    int32_t sent = 0;
    int32_t received = 0;
    std::string address;
    std::string error;  // why the run did not take place
    std::list<PingReply> replies;
};

/// Parses a received IPv4 packet as the answer to an echo request with `identifier`: an echo reply with
/// that identifier, a port unreachable or a time exceeded counts. The packet is outside input: every offset
/// is checked against `length`.
bool ParseEchoReply(const unsigned char* packet, size_t length, uint16_t identifier, PingReply& reply);

/// Writes into `out` (at least `IcmpPing::kPacketSize` bytes) the echo request with `identifier` and
/// `sequence`, stamped with `sent`, and answers its length. Apart from the socket, so that the bytes on
/// the wire can be checked where no raw socket may be opened.
size_t BuildEchoRequest(unsigned char* out, uint16_t identifier, uint16_t sequence, const timeval& sent);

/// One run of echo requests; made on the stack for each run.
class IcmpPing {
public:
    IcmpPing() = default;
    IcmpPing(const IcmpPing&) = delete;
    IcmpPing& operator=(const IcmpPing&) = delete;

    /// True when the run took place: the socket opened and the host resolved. All requests are sent first,
    /// then replies are awaited within one time-out of `kReplyWaitSeconds` for the whole run.
    bool Ping(const std::string& host, int count, PingResult& result);
    bool Ping(const std::string& host, PingResult& result) { return Ping(host, kDefaultCount, result); }
    /// " TTL ADDRESS, " for each hop up to the destination; empty when it wasn't reached.
    std::string TraceRoute(const std::string& host);

    static constexpr int kDefaultCount = 4;
    static constexpr int kDataLength = 56;
    static constexpr int kReplyWaitSeconds = 4;
    static constexpr size_t kPacketSize = 8 + kDataLength;

private:
    bool OpenAndResolve(const std::string& host, std::string& error);
    void CloseSocket();
    size_t BuildRequest(uint16_t sequence);
    bool SendRequest(uint16_t sequence);

    unsigned char m_send[4096] = {};
    unsigned char m_receive[4096] = {};
    int m_count = kDefaultCount;
    int m_sent = 0;
    int m_received = 0;
    uint16_t m_sequence = 0;
    UniqueFd m_socket;
    pid_t m_pid = 0;
    sockaddr_in m_destination{};
    sockaddr_in m_from{};
};
