#pragma once

/// The SSD20X's platform agent. Its link to the platform is thin: focus changes go to the platform's pipe,
/// the home request and home URL come in a record the platform sends to the supervisor, and the supervisor
/// can bring up the panel. The rest answers as this platform always does.
///
/// No lock: the supervisor calls it on its main loop; the application process also from its users'
/// threads, which touch only single words that change rarely.

#include <atomic>
#include <string>

#include "device/APMAgent.h"

class SSDAPMAgent : public APMAgent {
public:
    SSDAPMAgent() = default;
    ~SSDAPMAgent() override;

    bool Join(const char* appname, VeltoTask* exitTask) override;
    bool Connect(const char* appname) override;
    void Exit() override;
    bool RequestFocus() override;
    bool ReleaseFocus() override;
    bool CheckSuspend() override;
    int WaitHotKey(bool wait) override;
    bool RunNativeApp(const char* name) override;
    bool IsAppRunning(const char* name) override;
    void SendApmEvent(const char* name, const char* argument) override;
    void SendApmEventToDefaultApp(const char* event) override;
    bool CheckNetWorkConnection() override;
    bool GetNetWorkType(std::string& prefix) override;
    bool GetInitTVSource(int& source) override;
    bool GetOSDLanguage(std::string& language) override;
    bool GetHomeURL(std::string& url) override;
    bool SetTVInputSource(int source) override;
    bool SendIPCEvent(const IPCEvent& event) override;
    bool GetPanelSize(int& width, int& height) override;
    bool OnIPCEvent(const IPCEvent& event) override;

private:
    std::atomic<bool> m_active{false};  // the platform has handed this process the screen
    std::string m_homeURL;              // the last the platform sent
    std::string m_appName;
};

/// The platform's hot key of that name ("F1" to "F12", "RED", "GREEN", "YELLOW", "BLUE", "EPG", "HOME"),
/// as a DirectFB key symbol; 0 for any other name.
int32_t PlatformHotKey(const std::string& name);

/// Brings the panel up with the timing of its record, when VELTO_INIT_PANEL is set; the MI results are not
/// examined, so a failed bring-up leaves the panel dark. Both answer true.
bool SysInit();
bool SysDeInit();

/// Opens the chip's media layer for the rest of the process, as the decoders and outputs need it; false
/// when it does not answer (DirectFB needs it too, and crashes when it is missing).
bool CheckPlatformReady();
