#pragma once

/// The TV platform agent: both processes reach the platform's application manager only through it.
///
/// One instance per process, made on the first `Instance` call; the platform folder of the build defines
/// it. Callable from the main loop and from the threads of its users; the few fields it shares are single
/// words written rarely.

#include <string>

#include "base/IPCEvent.h"
#include "base/VeltoTask.h"

class APMAgent {
public:
    static APMAgent& Instance();
    virtual ~APMAgent() = default;

    /// The supervisor joins the platform; `exitTask` is taken over.
    virtual bool Join(const char* appname, VeltoTask* exitTask) = 0;
    /// An application process connects.
    virtual bool Connect(const char* appname) = 0;
    virtual void Exit() = 0;
    virtual bool RequestFocus() = 0;
    virtual bool ReleaseFocus() = 0;
    virtual bool CheckSuspend() = 0;
    /// The platform's hot key waiting for this process (HOME after a home request), or 0.
    virtual int WaitHotKey(bool wait) = 0;
    virtual bool RunNativeApp(const char* name) = 0;
    virtual bool IsAppRunning(const char* name) = 0;
    virtual void SendApmEvent(const char* name, const char* argument) = 0;
    virtual void SendApmEventToDefaultApp(const char* event) = 0;
    virtual bool CheckNetWorkConnection() = 0;
    /// The beginning of the names of the network interfaces to watch.
    virtual bool GetNetWorkType(std::string& prefix) = 0;
    virtual bool GetInitTVSource(int& source) = 0;
    virtual bool GetOSDLanguage(std::string& language) = 0;
    /// False until the platform has sent a home URL.
    virtual bool GetHomeURL(std::string& url) = 0;
    virtual bool SetTVInputSource(int source) = 0;
    /// Writes a record to the platform's pipe.
    virtual bool SendIPCEvent(const IPCEvent& event) = 0;
    virtual bool GetPanelSize(int& width, int& height) = 0;
    /// A control record that the supervisor doesn't handle itself.
    virtual bool OnIPCEvent(const IPCEvent& event) = 0;
};
