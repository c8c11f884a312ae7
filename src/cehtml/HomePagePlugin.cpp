#include "cehtml/HomePagePlugin.h"

#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "cache/VeltoCacheStorageImpl.h"
#include "device/VeltoNetworkMonitor.h"

VELTO_LOG_MODULE("hplugin");

namespace {

constexpr const char* kVersion = "velto.79";
constexpr int kMonitorWait = 1000;  // ms

}  // namespace

std::string HomePagePlugin::VersionText() {
    return std::string(kVersion) + "-" + std::string(VELTO_REVISION).substr(0, 8);
}

HomePagePlugin::HomePagePlugin() {
    VLOG_OUT("HomePagePlugin[%p]::%s\n", static_cast<void*>(this), "HomePagePlugin");
    AddProperty("VeltoVersion");
    AddProperty("MacAdress");
    AddMethod("StartMonitor");
    AddMethod("RemoveCache");
    const char* device = getenv("VELTO_ETH_DEVICE");
    const char* interface = device != nullptr ? device : "eth0";
    if (!VeltoNetworkMonitor::GetMac(interface, m_mac)) {
        m_mac[0] = '\0';
    }
    VLOG_OUT("%s mac:%s\n", interface, m_mac);
    m_version = VersionText();
    VLOG_OUT("Version is %s\n", m_version.c_str());
}

HomePagePlugin::~HomePagePlugin() {
    VLOG_OUT("HomePagePlugin[%p]::%s\n", static_cast<void*>(this), "~HomePagePlugin");
    m_thread.reset();
}

bool HomePagePlugin::GetProperty(const char* name, VJSValue& out) {
    out.SetUndefined();
    VLOG_DBG("HomePagePlugin[%p]::GetProperty(%s)\n", static_cast<void*>(this), name);
    if (strcmp(name, "VeltoVersion") == 0) {
        out.SetString(m_version);
    } else if (strcmp(name, "MacAdress") == 0) {
        out.SetString(m_mac);
    }
    return true;
}

bool HomePagePlugin::SetProperty(const char* name, VJSValue&) {
    VLOG_DBG("HomePagePlugin[%p]::SetProperty(%s)\n", static_cast<void*>(this), name);
    return true;
}

bool HomePagePlugin::CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result, void*) {
    result.SetUndefined();
    VLOG_OUT("HomePagePlugin[%p]::CallMethod(%s)\n", static_cast<void*>(this), name);
    VLOG_OUT("args.size() %d\n", static_cast<int>(args.size()));
    if (!args.empty()) {
        return true;
    }
    if (strcmp(name, "StartMonitor") == 0) {
        StartMonitor();
    } else if (strcmp(name, "RemoveCache") == 0) {
        CleanCache();
        result.SetBoolean(true);
    }
    return true;
}

void HomePagePlugin::CleanCache() {
    VLOG_OUT("Warn!! Clear Cache!!\n");
    VLOG_OUT("remove local begin\n");
    // The engine keeps the local storage open and in memory: it empties it itself, and forgets the cookies
    // and storage it holds. Removing the folder beneath it would leave that storage stuck for the process.
    webview_clear_website_data();
    VLOG_OUT("remove local down\n");
    // The HTTP cache is live: its storage forgets its entries and goes on caching into its root.
    VLOG_OUT("remove disk begin\n");
    ClearHttpCache();
    VLOG_OUT("remove disk down\n");
    // The engine's clearing above empties the application cache and the cookies too. Its network process
    // keeps the cookie database open: unlinking the files under it would lose every cookie set later in
    // this run at the next start.
    VLOG_OUT("remove AppCache begin\n");
    VLOG_OUT("remove AppCache down\n");
    VLOG_OUT("remove cookies begin\n");
    VLOG_OUT("remove cookies done\n");
    VLOG_OUT("Clear Cache finish!!\n");
}

void HomePagePlugin::StartMonitor() {
    VLOG_OUT("HomePagePlugin[%p]::%s\n", static_cast<void*>(this), "StartMonitor");
    if (m_running.load()) {
        return;
    }
    VT_ASSERT(!m_thread.get());
    m_running.store(true);
    m_sleeper.Rearm();
    m_thread = std::make_unique<VeltoThread>(this, "homemon");
}

void HomePagePlugin::StopMonitor() {
    VLOG_OUT("HomePagePlugin[%p]::%s\n", static_cast<void*>(this), "StopMonitor");
    m_thread.reset();
}

void HomePagePlugin::ThreadProc() {
    VLOG_OUT("HomePagePlugin ThreadProc [%p]::%s\n", static_cast<void*>(this), __func__);
    while (m_running.load()) {
        m_sleeper.Sleep(kMonitorWait);
    }
    VLOG_DBG("HomePagePlugin ThreadProc [%p]::%s done\n", static_cast<void*>(this), __func__);
}

void HomePagePlugin::ThreadTerm() {
    VLOG_DBG("[%p]::%s\n", static_cast<void*>(this), "ThreadTerm");
    m_running.store(false);
    m_sleeper.Wake();
}
