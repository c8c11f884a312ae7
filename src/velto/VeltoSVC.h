#pragma once

/// The manager of the supervisor: it chooses what runs next from its command stack, starts application
/// processes from its own program and reaps them, and quits on quit signals and on a quit record. It opens
/// no display.
///
/// Main loop thread. Signals arrive on the signal relay and are handled on the main loop.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/DFBAppMgr.h"
#include "base/IPCPipe.h"
#include "base/OptionMap.h"
#include "base/ProcHelper.h"
#include "velto/RestartBackoff.h"

class VeltoSVCAppBase;

class VeltoSVC : public DFBAppMgr, public IPCEventTarget, public ProcHelper {
public:
    VeltoSVC();
    ~VeltoSVC() override;

    void Shutdown() override;
    bool OnIPCEvent(const IPCEvent& event) override;
    /// Writes a record to the application's pipe; false when no one reads it.
    static bool SendIPCEvent(const IPCEvent& event) { return ::SendIPCEvent(kAppInputPipe, event, true); }
    void OnQuit() override;

    void SetNoLiveChild(bool none) { m_noLiveChild = none; }
    /// The wait before the runner after an ended child, kept across runners.
    RestartBackoff& Backoff() { return m_backoff; }
    /// The program every child runs: this process's own.
    const std::string& GetExecPath() const { return m_execPath; }
    /// The home application's line: this program, the DirectFB argument, "-t" type and "-u" url.
    std::string GetHomeCommandLine(const std::string& type, const std::string& url) const;
    /// The runner of the next line of the stack, or the home wrapper when there is none that decodes.
    std::unique_ptr<DFBAppBase> GetNextApp();

    /// A line of a native application ("-t csp"): its "-u" value split as "ap", "ap:ui" or "ap|ui".
    static bool ParseWidgetArg(const std::vector<std::string>& arguments, std::string& ap, std::string& ui);

protected:
    void RunLoop() override;
    bool ParseCommandLine(int argc, char** argv) override;
    bool InitContext(int argc, char** argv) override { return true; }
    void DoStartDefaultApp() override { StartNext(); }
    void DoStartNextApp() override { StartNext(); }
    void OnSignal(int signo) override;
    void GetSignals(std::vector<int>& signals) override;

private:
    void StartNext();
    void HandleSignal(int signo);
    VeltoSVCAppBase* CurrentRunner() const;

    bool m_noLiveChild = false;
    std::atomic<bool> m_shuttingDown{false};  // the quit thread may set it
    std::string m_url;
    std::string m_programPath;
    std::string m_execPath;
    std::string m_dfbArgument;
    std::unique_ptr<IPCInput> m_ipcInput;
    OptionMap m_options;
    RestartBackoff m_backoff;
    WeakPtrFactory<VeltoSVC> m_weakFactory{this};
};
