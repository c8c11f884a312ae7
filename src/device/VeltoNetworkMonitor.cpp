#include "device/VeltoNetworkMonitor.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_link.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <errno.h>
#include <fcntl.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/Env.h"
#include "base/Log.h"
#include "base/PosixHandles.h"
#include "base/WallClock.h"
#include "device/APMAgent.h"
#include "device/IcmpPing.h"

VELTO_LOG_MODULE("netmon");

namespace {

constexpr int kCheckIntervalMs = 1000;
// Public servers that answer echo requests; the first is a public DNS resolver.
constexpr const char* kPingAddresses[] = {"8.8.8.8", "1.1.1.1", "9.9.9.9", "208.67.222.222", "8.8.4.4"};

#define MONITOR_LOG(level, format, ...) \
    VLOG_##level("VeltoNetworkMonitor[%p]::%s" format "\n", static_cast<void*>(this), __func__, ##__VA_ARGS__)

}  // namespace

VeltoNetworkMonitor& VeltoNetworkMonitor::Instance() {
    static VeltoNetworkMonitor monitor;
    return monitor;
}

VeltoNetworkMonitor::VeltoNetworkMonitor() {
    MONITOR_LOG(DBG, "");
}

VeltoNetworkMonitor::~VeltoNetworkMonitor() {
    MONITOR_LOG(DBG, "");
    m_thread.reset();
}

void VeltoNetworkMonitor::StartMonitor() {
    MONITOR_LOG(OUT, "");
    if (m_running.load()) {
        return;
    }
    VT_ASSERT(!m_thread.get());
    m_running.store(true);
    {
        VT_AutoLock lock(m_lock);
        if (m_prefix.empty()) {
            const char* device = getenv("VELTO_ETH_DEVICE");
            if (device != nullptr && *device != '\0') {
                m_prefix = device;
            } else {
                APMAgent::Instance().GetNetWorkType(m_prefix);
            }
            VLOG_OUT("StartMonitor Get network type is %s\n", m_prefix.c_str());
        }
    }
    // Listening before the first pass, so that no change after it goes unheard.
    m_watch = std::make_unique<LinkWatch>();
    m_thread = std::make_unique<VeltoThread>(this, "netmon");
}

void VeltoNetworkMonitor::StopMonitor() {
    MONITOR_LOG(DBG, "");
    m_thread.reset();
    m_watch.reset();
    MONITOR_LOG(DBG, " OK");
}

void VeltoNetworkMonitor::ThreadTerm() {
    MONITOR_LOG(DBG, "");
    m_running.store(false);
    m_watch->Wake();
    std::unique_ptr<NetworkNotification> removed;
    VT_AutoLock lock(m_lock);
    removed.swap(m_notification);
}

void VeltoNetworkMonitor::ThreadProc() {
    MONITOR_LOG(DBG, "");
    // Pings answer for more than the links: a check that pings is never cut short.
    const bool pinging = IsEnvSet("VELTO_PING_NETWORK");
    bool changed = true;
    while (m_running.load()) {
        const bool state = changed || pinging ? CheckNetWorkConnection() : CheckAgain();
        {
            VT_AutoLock lock(m_lock);
            if (m_notifyPending || m_connected != state) {
                m_connected = state;
                m_source.PostMsg(new VeltoTask("NotifyNetworkChanged",
                                               &VeltoNetworkMonitor::NotifyNetworkChanged, this, state));
                m_notifyPending = false;
            }
        }
        changed = m_watch->Wait(kCheckIntervalMs) != LinkWatch::Event::TimedOut;
    }
    MONITOR_LOG(DBG, " done");
}

void VeltoNetworkMonitor::NotifyNetworkChanged(bool connected) {
    MONITOR_LOG(DBG, "(%d)", connected);
    NetworkNotification listener;
    {
        VT_AutoLock lock(m_lock);
        if (m_notification) {
            listener = *m_notification;
        }
    }
    if (listener) {
        listener(connected);
    }
}

bool VeltoNetworkMonitor::IsConnected() {
    VT_AutoLock lock(m_lock);
    return m_connected;
}

void VeltoNetworkMonitor::GetNetworkTypeName(char* out) {
    VT_AutoLock lock(m_lock);
    if (m_prefix.compare(0, 4, "wlan") == 0) {
        strcpy(out, "Wireless");
    } else if (m_prefix.compare(0, 3, "eth") == 0) {
        strcpy(out, "Ethernet");
    }
}

void VeltoNetworkMonitor::InstallNotification(std::unique_ptr<NetworkNotification> listener) {
    MONITOR_LOG(DBG, "(%p)", static_cast<void*>(listener.get()));
    std::unique_ptr<NetworkNotification> old;
    VT_AutoLock lock(m_lock);
    m_notifyPending = listener != nullptr;
    old.swap(m_notification);
    m_notification = std::move(listener);
}

void VeltoNetworkMonitor::SetInterfacePrefix(const std::string& prefix) {
    VT_AutoLock lock(m_lock);
    m_prefix = prefix;
}

bool VeltoNetworkMonitor::CheckNetWorkConnection() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        VLOG_ERR("Get Interface Address Fail\n");
        m_walked = false;
        return false;
    }
    const bool found = CheckInterfaces(list);
    freeifaddrs(list);
    if (IsEnvSet("VELTO_PING_NETWORK") && found) {
        return PingList(&VeltoNetworkMonitor::PingChk, m_running);
    }
    return found;
}

bool VeltoNetworkMonitor::CheckAgain() {
    bool walked = m_walked;
    if (walked) {
        VT_AutoLock lock(m_lock);
        walked = m_prefix == m_walkedPrefix;
    }
    if (!walked || (!m_counted.empty() && !CountPackets())) {
        return CheckNetWorkConnection();
    }
    return m_addressed && CheckNTP();
}

bool VeltoNetworkMonitor::CountPackets() {
    if (!m_counter.IsValid()) {
        const std::string path = "/sys/class/net/" + m_counted + "/statistics/tx_packets";
        m_counter.Reset(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    }
    // The kernel writes the counter anew for every read from its start.
    char text[32];
    const ssize_t got = m_counter.IsValid() ? pread(m_counter.Get(), text, sizeof(text) - 1, 0) : -1;
    if (got <= 0) {
        m_counter.Reset();
        return false;
    }
    text[got] = '\0';
    char* end = nullptr;
    errno = 0;
    const unsigned long long sent = strtoull(text, &end, 10);
    if (errno != 0 || end == text) {
        return false;
    }
    // The same 32 bits as the walk's link statistics give.
    RecordPackets(static_cast<uint32_t>(sent));
    return true;
}

void VeltoNetworkMonitor::RecordPackets(uint32_t sent) {
    m_previousPackets = m_currentPackets;
    m_currentPackets = static_cast<int32_t>(sent);
    if (m_previousPackets != 0) {
        m_difference.store(m_currentPackets - m_previousPackets, std::memory_order_relaxed);
    }
}

bool VeltoNetworkMonitor::CheckInterfaces(const ifaddrs* list) {
    std::string prefix;
    {
        VT_AutoLock lock(m_lock);
        prefix = m_prefix;
    }
    std::string counted;
    bool addressed = false;
    bool found = false;
    bool sawStatistics = false;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        const unsigned wanted = IFF_UP | IFF_RUNNING;
        if (strncmp(entry->ifa_name, prefix.c_str(), prefix.size()) != 0 ||
            (entry->ifa_flags & wanted) != wanted || (entry->ifa_flags & IFF_LOOPBACK) != 0 ||
            entry->ifa_addr == nullptr) {
            continue;
        }
        const int family = entry->ifa_addr->sa_family;
        if (family == AF_PACKET) {
            if (entry->ifa_data == nullptr) {
                m_difference.store(0, std::memory_order_relaxed);
                continue;
            }
            RecordPackets(static_cast<const rtnl_link_stats*>(entry->ifa_data)->tx_packets);
            counted = entry->ifa_name;
            sawStatistics = true;
            if (found) {
                break;
            }
        } else if (family == AF_INET || family == AF_INET6) {
            char text[INET6_ADDRSTRLEN];
            const void* address =
                family == AF_INET
                    ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr)
                    : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(entry->ifa_addr)->sin6_addr);
            if (inet_ntop(family, address, text, family == AF_INET ? INET_ADDRSTRLEN : INET6_ADDRSTRLEN) !=
                nullptr) {
                addressed = true;
                found = CheckNTP();
                if (sawStatistics) {
                    break;
                }
            }
        }
    }
    m_walked = true;
    m_walkedPrefix = prefix;
    m_addressed = addressed;
    if (counted != m_counted) {
        m_counted = counted;
        m_counter.Reset();
    }
    return found;
}

bool VeltoNetworkMonitor::PingList(const std::function<bool(const char*)>& ping,
                                   const std::atomic<bool>& running) {
    for (const char* address : kPingAddresses) {
        if (!running.load()) {
            continue;
        }
        if (ping(address)) {
            VLOG_DBG("ping %s OK\n", address);
            return true;
        }
        VLOG_DBG("ping %s fail\n", address);
    }
    VLOG_ERR("ping network fail\n");
    return false;
}

bool VeltoNetworkMonitor::CheckNTP() {
    const int64_t seconds = wall_clock::NowSeconds();
    if constexpr (sizeof(time_t) < sizeof(int64_t)) {
        if (seconds > INT32_MAX) {
            return true;  // past 2038, which localtime_r can't take where time_t has 32 bits
        }
    }
    const auto now = static_cast<time_t>(seconds);
    tm local{};
    localtime_r(&now, &local);
    if (local.tm_year + 1900 > 2000) {
        return true;
    }
    VLOG_OUT("Now Time is  %d-%02d-%02d %02d:%02d:%02d  should update !!!\n", local.tm_year + 1900,
             local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return false;
}

bool VeltoNetworkMonitor::PingChk(const char* address) {
    IcmpPing ping;
    PingResult result;
    if (!ping.Ping(address, 1, result)) {
        VLOG_ERR("%s\n", result.error.c_str());
        return false;
    }
    for (const PingReply& reply : result.replies) {
        if (reply.replied) {
            return true;
        }
    }
    return false;
}

bool VeltoNetworkMonitor::GetMac(const char* interface, char* out) {
    const UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.IsValid()) {
        perror("create socket fail\n");
        return false;
    }
    ifreq request{};
    strncpy(request.ifr_name, interface, IFNAMSIZ - 1);
    const bool ok = ioctl(fd.Get(), SIOCGIFHWADDR, &request) == 0;
    if (ok) {
        const auto* mac = reinterpret_cast<const unsigned char*>(request.ifr_hwaddr.sa_data);
        snprintf(out, 18, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    } else {
        VLOG_ERR("mac ioctl error: %s\n", interface);
    }
    return ok;
}
