#pragma once

/// Watches whether the device is on the network, and tells one listener on the main loop when the answer
/// changes. It walks the interfaces again when the kernel announces a change of a link or an address, and
/// at the latest every second; a second that brings no announcement only reads the clock and the packet
/// counter.
///
/// The check runs on the monitor's own thread; `IsConnected`, `GetNetSpeed` and `GetNetworkTypeName` may be
/// called from any thread; the rest from the main loop. Lock order: the monitor's lock, then its message
/// source's.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/GMsgSource.h"
#include "base/Lock.h"
#include "base/PosixHandles.h"
#include "base/VeltoThread.h"
#include "device/LinkWatch.h"

struct ifaddrs;

/// Called on the main loop with true for connected.
using NetworkNotification = std::function<void(bool)>;

class VeltoNetworkMonitor : public VeltoThreadClient {
public:
    static VeltoNetworkMonitor& Instance();
    ~VeltoNetworkMonitor() override;

    /// Watches the interfaces whose names begin with `VELTO_ETH_DEVICE` when that is set, else with the
    /// prefix the platform names. A second call while running does nothing.
    void StartMonitor();
    /// Stops and joins the thread; the listener is removed. The monitor can be started again.
    void StopMonitor();

    /// The last check's answer; true until the first check has finished.
    bool IsConnected();
    /// How many packets the interface sent between the last two checks.
    int32_t GetNetSpeed() const { return m_difference.load(std::memory_order_relaxed); }
    /// "Wireless" or "Ethernet" into `out` (at least 9 characters) for a wlan or eth prefix; else unchanged.
    void GetNetworkTypeName(char* out);
    /// Takes over `listener`; null removes it. The current state is told within a second.
    void InstallNotification(std::unique_ptr<NetworkNotification> listener);
    void SetInterfacePrefix(const std::string& prefix);
    /// The interface's hardware address as "aa:bb:cc:dd:ee:ff" into `out` (at least 18 characters).
    static bool GetMac(const char* interface, char* out);

    void ThreadProc() override;
    void ThreadTerm() override;

    /// One pass over the interfaces, then the pings when `VELTO_PING_NETWORK` is set.
    bool CheckNetWorkConnection();
    /// The check of a second in which no link or address changed: the answer of the last pass with the
    /// clock read again, and the packet counter of the interface it counted. A pass when that can't stand.
    bool CheckAgain();
    /// False, with a line, while the clock reads the year 2000 or earlier: the clock has not been set.
    static bool CheckNTP();
    /// One echo request to `address`; true when it was answered.
    static bool PingChk(const char* address);
    /// The walk of one check over the interfaces: whether one of the watched prefix is up, running and has
    /// an address while the clock is set; keeps the packet counters of its link-layer entry.
    bool CheckInterfaces(const ifaddrs* list);
    /// Asks `ping` for the addresses of the ping list in order, until one answers; none once `running` is
    /// false.
    static bool PingList(const std::function<bool(const char*)>& ping, const std::atomic<bool>& running);

private:
    VeltoNetworkMonitor();
    void NotifyNetworkChanged(bool connected);
    /// Reads the counted interface's sent packets into the counters; false when they can't be read.
    bool CountPackets();
    /// Takes the interface's count of sent packets, and the difference from the last when there was one.
    void RecordPackets(uint32_t sent);

    std::atomic<bool> m_running{false};
    VT_Mutex m_lock;  // guards the four fields below
    bool m_connected = true;
    bool m_notifyPending = true;
    std::string m_prefix;
    std::unique_ptr<NetworkNotification> m_notification;

    // Written by the monitor thread only.
    int32_t m_previousPackets = 0;
    int32_t m_currentPackets = 0;
    std::atomic<int32_t> m_difference{0};
    // What the last pass found, when it took place: its prefix, whether an interface of it had an address,
    // and the interface whose counter it read ("" for none) with that counter's file, opened on first use.
    bool m_walked = false;
    std::string m_walkedPrefix;
    bool m_addressed = false;
    std::string m_counted;
    UniqueFd m_counter;

    // Made by the start, before the thread; gone after it.
    std::unique_ptr<LinkWatch> m_watch;
    VeltoThreadPtr m_thread;
    GMsgSource m_source;
};
