#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <linux/if_link.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/WallClock.h"
#include "device/LinkWatch.h"
#include "device/VeltoNetworkMonitor.h"
#include "support/FileTimes.h"
#include "support/Wait.h"
#include "support/device/FakeAPMAgent.h"

namespace {

/// The name of an interface that is up, running, not loopback and has an address, or empty.
std::string ConnectedInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return std::string();
    }
    std::string name;
    for (ifaddrs* entry = list; entry != nullptr && name.empty(); entry = entry->ifa_next) {
        const unsigned wanted = IFF_UP | IFF_RUNNING;
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET &&
            (entry->ifa_flags & wanted) == wanted && (entry->ifa_flags & IFF_LOOPBACK) == 0) {
            name = entry->ifa_name;
        }
    }
    freeifaddrs(list);
    return name;
}

int64_t g_clock = 0;

// Until the clock is set the device is not on the network; once set, it stays so past 2038, where a 32-bit
// time_t ends.
TEST(NetworkMonitorTest, CountsTheClockAsSetAfter2000AndPast2038) {
    struct Case {
        int64_t seconds;
        bool set;
    };
    const Case cases[] = {
        {0, false},                  // the clock of a device that has never been set
        {928195200, false},          // 1999-06-01
        {991353600, true},           // 2001-06-01
        {2145916800, true},          // 2038-01-01, the last year a 32-bit time_t reaches
        {test::kPast2038, true},     // 2040-01-01
        {4102444800 + 86400, true},  // 2100-01-02
    };
    wall_clock::SetSourceForTesting([] { return g_clock; });
    for (const Case& c : cases) {
        g_clock = c.seconds;
        EXPECT_EQ(VeltoNetworkMonitor::CheckNTP(), c.set) << c.seconds;
    }
    wall_clock::SetSourceForTesting(nullptr);
    EXPECT_TRUE(VeltoNetworkMonitor::CheckNTP());
}

TEST(NetworkMonitorTest, NamesTheKindOfInterface) {
    VeltoNetworkMonitor& monitor = VeltoNetworkMonitor::Instance();
    struct Case {
        const char* prefix;
        const char* name;
    };
    const Case cases[] = {{"wlan0", "Wireless"}, {"eth", "Ethernet"}, {"ppp", "unchanged"}};
    for (const Case& c : cases) {
        char out[16] = "unchanged";
        monitor.SetInterfacePrefix(c.prefix);
        monitor.GetNetworkTypeName(out);
        EXPECT_STREQ(out, c.name) << c.prefix;
    }
}

TEST(NetworkMonitorTest, WatchesTheInterfaceNamedByTheEnvironment) {
    const std::string interface = ConnectedInterface();
    if (interface.empty()) {
        GTEST_SKIP() << "no connected interface on this machine";
    }
    // The platform names "eth"; the machine's interface may be called otherwise.
    FakeAPMAgent::Get().m_networkType = "nosuchprefix";
    setenv("VELTO_ETH_DEVICE", interface.c_str(), 1);
    VeltoNetworkMonitor& monitor = VeltoNetworkMonitor::Instance();
    monitor.SetInterfacePrefix("");
    std::atomic<int> told{-1};
    monitor.InstallNotification(
        std::make_unique<NetworkNotification>([&](bool connected) { told = connected; }));
    monitor.StartMonitor();
    EXPECT_TRUE(test::SpinLoopUntil([&] { return told.load() == 1; }));
    EXPECT_TRUE(monitor.IsConnected());
    monitor.StopMonitor();

    // Started again, with no interface to watch, it tells the new listener the news.
    monitor.SetInterfacePrefix("nosuchif");
    told = -1;
    monitor.StartMonitor();
    monitor.InstallNotification(
        std::make_unique<NetworkNotification>([&](bool connected) { told = connected; }));
    EXPECT_TRUE(test::SpinLoopUntil([&] { return told.load() == 0; }));
    EXPECT_FALSE(monitor.IsConnected());
    monitor.StopMonitor();
}

TEST(NetworkMonitorTest, ReadsHardwareAddresses) {
    char mac[18] = "unchanged";
    EXPECT_TRUE(VeltoNetworkMonitor::GetMac("lo", mac));
    EXPECT_STREQ(mac, "00:00:00:00:00:00");
    char other[18] = "unchanged";
    EXPECT_FALSE(VeltoNetworkMonitor::GetMac("nosuchif0", other));
    EXPECT_STREQ(other, "unchanged");
}

// A list of interfaces as getifaddrs gives it, made in memory: each interface a link-layer entry with its
// sent-packet counter and an IPv4 entry.
class Interfaces {
public:
    struct Interface {
        const char* name;
        unsigned flags;
        uint32_t sent;
    };
    explicit Interfaces(std::vector<Interface> interfaces) : m_interfaces(std::move(interfaces)) {
        m_entries.resize(m_interfaces.size() * 2);
        m_packet.resize(m_interfaces.size());
        m_inet.resize(m_interfaces.size());
        m_stats.resize(m_interfaces.size());
        for (size_t i = 0; i < m_interfaces.size(); ++i) {
            m_packet[i].sll_family = AF_PACKET;
            m_inet[i].sin_family = AF_INET;
            inet_pton(AF_INET, "10.0.0.2", &m_inet[i].sin_addr);
            for (size_t k = 0; k < 2; ++k) {
                ifaddrs& entry = m_entries[2 * i + k];
                entry.ifa_name = const_cast<char*>(m_interfaces[i].name);
                entry.ifa_flags = m_interfaces[i].flags;
                entry.ifa_addr = k == 0 ? reinterpret_cast<sockaddr*>(&m_packet[i])
                                        : reinterpret_cast<sockaddr*>(&m_inet[i]);
                entry.ifa_data = k == 0 ? &m_stats[i] : nullptr;
            }
        }
        for (size_t e = 0; e + 1 < m_entries.size(); ++e) {
            m_entries[e].ifa_next = &m_entries[e + 1];
        }
        Send(0);
    }
    /// Every interface's counter moves on by `packets`.
    void Send(uint32_t packets) {
        for (size_t i = 0; i < m_interfaces.size(); ++i) {
            m_interfaces[i].sent += packets;
            m_stats[i].tx_packets = m_interfaces[i].sent;
        }
    }
    const ifaddrs* List() const { return m_entries.data(); }

private:
    std::vector<Interface> m_interfaces;
    std::vector<ifaddrs> m_entries;
    std::vector<sockaddr_ll> m_packet;
    std::vector<sockaddr_in> m_inet;
    std::vector<rtnl_link_stats> m_stats;
};

// Only an interface of the watched prefix that is up and running, not the loopback, connects, and its
// counter gives the packets sent between two checks.
TEST(NetworkMonitorTest, TheWatchedInterfaceConnectsAndCountsThePacketsItSent) {
    VeltoNetworkMonitor& monitor = VeltoNetworkMonitor::Instance();
    constexpr unsigned kUp = IFF_UP | IFF_RUNNING;
    const struct {
        const char* prefix;
        bool connected;
        int32_t sent;  // between the second check and the third
    } cases[] = {
        {"eth", true, 40}, {"wlan", false, 0}, {"lo", false, 0},
        {"ppp", false, 0}, {"usb", true, 40},  {"", true, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        Interfaces interfaces(
            {{"lo", kUp | IFF_LOOPBACK, 900}, {"wlan0", IFF_UP, 500}, {"eth0", kUp, 1000}, {"usb0", kUp, 7}});
        monitor.SetInterfacePrefix(c.prefix);
        monitor.CheckInterfaces(interfaces.List());  // the counters of an earlier run go
        interfaces.Send(25);
        EXPECT_EQ(monitor.CheckInterfaces(interfaces.List()), c.connected);
        interfaces.Send(40);
        monitor.CheckInterfaces(interfaces.List());
        if (c.connected) {
            EXPECT_EQ(monitor.GetNetSpeed(), c.sent);
        }
    }
}

uint64_t LoopbackPacketsSent() {
    uint64_t sent = 0;
    FILE* file = fopen("/sys/class/net/lo/statistics/tx_packets", "r");
    if (file != nullptr) {
        if (fscanf(file, "%" SCNu64, &sent) != 1) {
            sent = 0;
        }
        fclose(file);
    }
    return sent;
}

// A second in which no link changed reads the counter of the interface that the last pass counted, and
// the clock again; another prefix makes it a whole pass.
TEST(NetworkMonitorTest, ASecondWithoutChangeCountsThePacketsAndReadsTheClockAgain) {
    const uint64_t before = LoopbackPacketsSent();
    if (before == 0) {
        GTEST_SKIP() << "no packet counter of the loopback interface";
    }
    VeltoNetworkMonitor& monitor = VeltoNetworkMonitor::Instance();
    monitor.SetInterfacePrefix("lo");
    // The loopback interface, listed as an ordinary one so that the pass counts it.
    Interfaces interfaces({{"lo", IFF_UP | IFF_RUNNING, static_cast<uint32_t>(before)}});
    ASSERT_TRUE(monitor.CheckInterfaces(interfaces.List()));

    constexpr int kPackets = 20;
    const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sender, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);  // discard; nothing needs to listen
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < kPackets; ++i) {
        sendto(sender, "x", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }
    close(sender);
    EXPECT_TRUE(monitor.CheckAgain());
    EXPECT_GE(monitor.GetNetSpeed(), kPackets);

    wall_clock::SetSourceForTesting([] { return int64_t{928195200}; });  // 1999: the clock is not set
    EXPECT_FALSE(monitor.CheckAgain());
    wall_clock::SetSourceForTesting(nullptr);
    EXPECT_TRUE(monitor.CheckAgain());

    // Another prefix: the real walk finds no loopback interface to watch.
    monitor.SetInterfacePrefix("nosuchif");
    EXPECT_FALSE(monitor.CheckAgain());
}

// Runs `body` in a child of its own user and network namespaces, where the test may change the links;
// answers the child's status, or skips when the machine gives no such namespaces.
int InOwnNetwork(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            _exit(77);
        }
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The watch returns at a link's change well before its time, at the end of its time when nothing
// changed, and at once when woken, from then on.
TEST(NetworkMonitorTest, TheLinkWatchReturnsAtAChangeAtItsTimeOrWhenWoken) {
    const int status = InOwnNetwork([] {
        LinkWatch watch;
        if (!watch.IsListening()) {
            return 77;
        }
        if (watch.Wait(20) != LinkWatch::Event::TimedOut) {
            return 1;
        }
        // The namespace's loopback interface comes down; bringing it up is the change.
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request{};
        strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        if (fd < 0 || ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
            return 2;
        }
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (ioctl(fd, SIOCSIFFLAGS, &request) != 0) {
            return 77;
        }
        close(fd);
        if (watch.Wait(10000) != LinkWatch::Event::Changed) {
            return 3;
        }
        // Every announcement of that change was taken.
        if (watch.Wait(20) != LinkWatch::Event::TimedOut) {
            return 4;
        }
        watch.Wake();
        const bool woken =
            watch.Wait(10000) == LinkWatch::Event::Woken && watch.Wait(10000) == LinkWatch::Event::Woken;
        return woken ? 0 : 5;
    });
    if (status == 77) {
        GTEST_SKIP() << "no network namespace of our own, or no route socket in it";
    }
    EXPECT_EQ(status, 0);
}

// The ping list is tried in order until an address answers, and not at all once the monitor stops.
TEST(NetworkMonitorTest, PingsTheListInOrderUntilOneAnswers) {
    const struct {
        int answering;  // the position of the first address that answers; -1 for none
        bool running;
        bool connected;
        size_t asked;
    } cases[] = {{0, true, true, 1}, {2, true, true, 3}, {-1, true, false, 5}, {0, false, false, 0}};
    for (const auto& c : cases) {
        std::vector<std::string> asked;
        const std::atomic<bool> running{c.running};
        const bool connected = VeltoNetworkMonitor::PingList(
            [&](const char* address) {
                asked.push_back(address);
                return static_cast<int>(asked.size()) - 1 == c.answering;
            },
            running);
        EXPECT_EQ(connected, c.connected) << c.answering;
        EXPECT_EQ(asked.size(), c.asked) << c.answering;
        if (!asked.empty()) {
            EXPECT_EQ(asked.front(), "8.8.8.8") << "a well-known public resolver first";
        }
    }
}

}  // namespace
