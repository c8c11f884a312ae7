#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "device/IcmpPing.h"
#include "device/VeltoNetworkMonitor.h"

namespace {

bool CanOpenRawSockets() {
    const int fd = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

TEST(IcmpPingTest, LoopbackAnswersEveryRequest) {
    if (!CanOpenRawSockets()) {
        GTEST_SKIP() << "raw sockets need privileges here";
    }
    IcmpPing ping;
    PingResult result;
    ASSERT_TRUE(ping.Ping("127.0.0.1", 2, result));
    EXPECT_EQ(result.address, "127.0.0.1");
    EXPECT_EQ(result.sent, 2);
    EXPECT_EQ(result.received, 2);
    ASSERT_EQ(result.replies.size(), 2u);
    EXPECT_TRUE(result.replies.front().replied);
    EXPECT_EQ(result.replies.front().length, 64);
    EXPECT_TRUE(VeltoNetworkMonitor::PingChk("127.0.0.1"));
}

// Holds every free descriptor below FD_SETSIZE, so that the next one opened lies past it.
class LowDescriptorsTaken {
public:
    LowDescriptorsTaken() {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        m_saved = limit;
        if (limit.rlim_cur < FD_SETSIZE + 64 && limit.rlim_max >= FD_SETSIZE + 64) {
            limit.rlim_cur = FD_SETSIZE + 64;
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        for (;;) {
            const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                return;
            }
            if (fd >= FD_SETSIZE) {
                close(fd);
                m_taken = true;
                return;
            }
            m_fds.push_back(fd);
        }
    }
    ~LowDescriptorsTaken() {
        for (int fd : m_fds) {
            close(fd);
        }
        setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    bool Taken() const { return m_taken; }

private:
    std::vector<int> m_fds;
    rlimit m_saved{};
    bool m_taken = false;
};

TEST(IcmpPingTest, WaitsForRepliesOnASocketNumberedPastTheSelectLimit) {
    if (!CanOpenRawSockets()) {
        GTEST_SKIP() << "raw sockets need privileges here";
    }
    LowDescriptorsTaken low;
    if (!low.Taken()) {
        GTEST_SKIP() << "the descriptor limit stays below FD_SETSIZE here";
    }
    IcmpPing ping;
    PingResult result;
    ASSERT_TRUE(ping.Ping("127.0.0.1", 2, result));
    EXPECT_EQ(result.received, 2);
    ASSERT_EQ(result.replies.size(), 2u);
    EXPECT_TRUE(result.replies.back().replied);
}

std::vector<unsigned char> Packet(size_t headerWords, size_t icmpBytes, uint8_t type, uint8_t code,
                                  uint16_t identifier) {
    std::vector<unsigned char> packet(headerWords * 4 + icmpBytes, 0);
    packet[0] = static_cast<unsigned char>(0x40 | headerWords);
    packet[8] = 64;
    if (icmpBytes >= 8) {
        unsigned char* icmp = packet.data() + headerWords * 4;
        icmp[0] = type;
        icmp[1] = code;
        icmp[4] = static_cast<unsigned char>(identifier & 0xff);
        icmp[5] = static_cast<unsigned char>(identifier >> 8);
        icmp[6] = 3;
    }
    return packet;
}

TEST(IcmpPingTest, ParsesOnlyWholeRepliesToOurRequests) {
    constexpr uint16_t kId = 0x1234;
    struct Case {
        const char* what;
        std::vector<unsigned char> packet;
        bool counts;
    };
    std::vector<unsigned char> lyingHeader = Packet(5, 8, 0, 0, kId);
    lyingHeader[0] = 0x4f;  // claims 60 header bytes of the 28 that came
    const Case cases[] = {
        {"echo reply", Packet(5, 64, 0, 0, kId), true},
        {"with options", Packet(6, 8, 0, 0, kId), true},
        {"other identifier", Packet(5, 64, 0, 0, 0x4321), false},
        {"port unreachable", Packet(5, 8, 3, 3, 0), true},
        {"ttl exceeded", Packet(5, 8, 11, 0, 0), true},
        {"host unreachable", Packet(5, 8, 3, 1, 0), false},
        {"echo request", Packet(5, 64, 8, 0, kId), false},
        {"short icmp", Packet(5, 7, 0, 0, kId), false},
        {"short header", std::vector<unsigned char>(19, 0x45), false},
        {"header below 20", Packet(4, 8, 0, 0, kId), false},
        {"header past the end", lyingHeader, false},
    };
    for (const Case& c : cases) {
        PingReply reply;
        EXPECT_EQ(ParseEchoReply(c.packet.data(), c.packet.size(), kId, reply), c.counts) << c.what;
    }
    PingReply reply;
    const std::vector<unsigned char> good = Packet(5, 64, 0, 0, kId);
    ASSERT_TRUE(ParseEchoReply(good.data(), good.size(), kId, reply));
    EXPECT_EQ(reply.sequence, 3);
    EXPECT_EQ(reply.length, 64);
    EXPECT_EQ(reply.ttl, 64);
}

// The ones' complement sum of the 16-bit words, as a receiver checks it: all ones for an intact packet.
uint16_t OnesComplementSum(const std::vector<unsigned char>& bytes) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    }
    if (bytes.size() % 2 != 0) {
        sum += static_cast<uint32_t>(bytes.back() << 8);
    }
    while (sum >> 16) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return static_cast<uint16_t>(sum);
}

TEST(IcmpPingTest, BuildsAnEchoRequestThatAReceiverAcceptsAndThatComesBackAsOurs) {
    struct Case {
        uint16_t identifier;
        uint16_t sequence;
        timeval sent;
    };
    const Case cases[] = {
        {0x1234, 0, {0, 0}},
        {0xffff, 0xfffe, {0x7fffffff, 999999}},
        {0x0001, 0x0100, {1700000000, 123456}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        std::vector<unsigned char> request(IcmpPing::kPacketSize + 8, 0xAA);
        ASSERT_EQ(BuildEchoRequest(request.data(), c.identifier, c.sequence, c.sent), IcmpPing::kPacketSize);
        EXPECT_EQ(request[IcmpPing::kPacketSize], 0xAA) << "nothing is written past the packet";
        request.resize(IcmpPing::kPacketSize);
        EXPECT_EQ(request[0], 8);  // echo request
        EXPECT_EQ(request[1], 0);
        EXPECT_EQ(request[4] | request[5] << 8, c.identifier);
        EXPECT_EQ(request[6] | request[7] << 8, c.sequence);
        uint32_t seconds = 0;
        uint32_t micros = 0;
        memcpy(&seconds, &request[8], 4);
        memcpy(&micros, &request[12], 4);
        EXPECT_EQ(seconds, uint32_t(c.sent.tv_sec));
        EXPECT_EQ(micros, uint32_t(c.sent.tv_usec));
        EXPECT_TRUE(std::all_of(request.begin() + 16, request.end(), [](unsigned char b) { return b == 0; }));
        EXPECT_EQ(OnesComplementSum(request), 0xffff) << "a receiver would drop the packet";

        // The peer answers with the same bytes as an echo reply: the parser takes it for ours.
        std::vector<unsigned char> reply = Packet(5, IcmpPing::kPacketSize, 0, 0, 0);
        std::copy(request.begin(), request.end(), reply.begin() + 20);
        reply[20] = 0;  // echo reply
        PingReply parsed;
        ASSERT_TRUE(ParseEchoReply(reply.data(), reply.size(), c.identifier, parsed));
        EXPECT_EQ(parsed.sequence, c.sequence);
        EXPECT_EQ(parsed.length, int32_t(IcmpPing::kPacketSize));
        EXPECT_FALSE(ParseEchoReply(reply.data(), reply.size(), uint16_t(c.identifier + 1), parsed));
    }
}

}  // namespace
