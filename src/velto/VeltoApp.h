#pragma once

/// The manager of an application process: it runs the one application that its command line names, turns
/// the page commands that change application into lines of the outbox for the supervisor, takes records on
/// its pipe and quits on quit signals.
///
/// Main loop thread, but for `OnSignal` (the signal relay), `OnQuit` (the quit thread) and nothing else.

#include <atomic>
#include <memory>
#include <string>

#include "app/DFBContextedAppMgr.h"
#include "base/IPCPipe.h"
#include "base/OptionMap.h"
#include "base/ProcHelper.h"
#include "web/VTSitePatchImpl.h"

class VeltoApp : public DFBContextedAppMgr, public IPCEventTarget, public ProcHelper {
public:
    static constexpr uint32_t kDefaultMemoryLimitKB = 0x4400;

    VeltoApp();
    ~VeltoApp() override;

    void Shutdown() override;
    /// The start failed: no screen, or no application that would start. The process ends with an error.
    bool StartFailed() const { return m_startFailed; }
    bool IsShuttingDown() const { return m_shuttingDown; }

    bool OnIPCEvent(const IPCEvent& event) override;
    void OnQuit() override;
    /// Writes a record to the supervisor's pipe; false when no one reads it.
    static bool SendIPCEvent(const IPCEvent& event) { return ::SendIPCEvent(kSvcInputPipe, event, true); }

    const std::string& GetType() const { return m_type; }
    const std::string& GetURL() const { return m_url; }
    /// The URL with the focus item, escaped, as its one "focus_item" query field.
    std::string GetStartURL() const;
    std::string GetSitePatchFile() const;
    /// `low` answers whether memory is low now; called before each of the engine's network requests.
    void OnMemoryStatus(bool low);
    uint32_t GetMemoryLimit() const { return m_memory_limit; }
    bool IsMemoryLow() const { return m_lowMemory; }

    /// "ap", "ap:ui" or "ap|ui": the native application and the widget's argument.
    static bool ParseWidgetArg(const std::string& arg, std::string& ap, std::string& ui);

protected:
    void RunLoop() override;
    void DoSendCommand(const std::string& command, const std::string& argument) override;
    bool ParseCommandLine(int argc, char** argv) override;
    bool InitContext(int argc, char** argv) override;
    void DoStartDefaultApp() override;
    void OnSignal(int signo) override;
    void GetSignals(std::vector<int>& signals) override;

    /// Null for a type that makes none.
    virtual std::unique_ptr<DFBAppBase> CreateApplication(const std::string& type, const std::string& url);

private:
    void CheckCmdAppOption();
    bool SetupCommandStack();
    bool BringToForeground(const std::string& type);
    bool BringToBackground(const std::string& type);
    void OnSystemOOM(bool low);
    bool LoadApplication(const std::string& type, const std::string& url);
    void SaveNextAppCmd(const std::string& type, const std::string& url);
    void FailStart();
    static bool NeedsDisplay(const std::string& type);

    bool m_lowMemory = false;
    std::atomic<bool> m_shuttingDown{false};  // the quit thread may set it
    bool m_startFailed = false;
    uint32_t m_memory_limit;
    std::string m_url;
    std::string m_type;
    std::string m_focusItem;
    std::string m_programPath;
    std::string m_dfbArgument;
    std::unique_ptr<VTSitePatchImpl> m_sitePatch;
    std::unique_ptr<IPCInput> m_ipcInput;
    OptionMap m_options;
};

/// The engine's network callback: checks free memory and reports a change. 1 when the status changed.
int on_system_oom(void* manager);
