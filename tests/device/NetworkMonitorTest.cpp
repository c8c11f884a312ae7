#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/WallClock.h"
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

}  // namespace
