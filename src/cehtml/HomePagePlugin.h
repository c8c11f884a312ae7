#pragma once

/// The script object "velto/home": the system's version and the device's MAC address for the home screen,
/// a way to clear the browsing data, and a monitor thread a page can start.

#include <atomic>
#include <string>

#include "VJSObject.h"
#include "base/Lock.h"
#include "base/VeltoThread.h"

class HomePagePlugin : public VJSVisualObject, public VeltoThreadClient {
public:
    HomePagePlugin();
    ~HomePagePlugin() override;

    void Invalidate() override {}
    bool SetProperty(const char* name, VJSValue& value) override;
    bool GetProperty(const char* name, VJSValue& out) override;
    bool CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result, void* reserved) override;
    void ThreadProc() override;
    void ThreadTerm() override;

    void StopMonitor();
    /// "velto.79-" and the first eight characters of the build's revision.
    static std::string VersionText();

private:
    void StartMonitor();
    void CleanCache();

    std::atomic<bool> m_running{false};
    VeltoThreadPtr m_thread;
    VT_Sleeper m_sleeper;
    char m_mac[32] = {};
    std::string m_version;
};
