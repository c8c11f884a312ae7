#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device/VeltoNetworkMonitor.h"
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
