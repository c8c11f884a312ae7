#include "velto/VeltoSVC.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

#include "app/APMApp.h"
#include "base/CommandLine.h"
#include "base/Log.h"
#include "device/APMAgent.h"
#include "velto/AppCommandLine.h"
#include "velto/StringStack.h"
#include "velto/VeltoAPMApp.h"
#include "velto/VeltoSVCAppAPMHotKey.h"
#include "velto/VeltoSVCAppChild.h"

VELTO_LOG_MODULE("vltsvc");

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGKILL, SIGQUIT, SIGINT};

bool IsQuitSignal(int signo) {
    for (int quit : kQuitSignals) {
        if (signo == quit) {
            return true;
        }
    }
    return false;
}

}  // namespace

VeltoSVC::VeltoSVC() : DFBAppMgr(&GMainTask::Instance()), ProcHelper("VeltoSVC") {
    VT_ASSERT(MainTask());
    m_ipcInput = std::make_unique<IPCInput>(kSvcInputPipe, this, 0);
    StringStack::Reset(kCommandFile);
    InstallSignalHandler();
}

VeltoSVC::~VeltoSVC() {
    // No signal may reach the quit thread once it is going.
    RemoveSignalHandler();
    StopQuitThread();
    m_ipcInput.reset();
    // The runner goes before the stack file, so that nothing it saves outlives the supervisor.
    if (VeltoSVCAppBase* runner = CurrentRunner()) {
        runner->MarkKilled();
    }
    m_curapp.reset();
    unlink(kCommandFile);
}

VeltoSVCAppBase* VeltoSVC::CurrentRunner() const {
    return dynamic_cast<VeltoSVCAppBase*>(GetCurrentApp());
}

void VeltoSVC::Shutdown() {
    if (m_shuttingDown.exchange(true)) {
        return;
    }
    DFBAppMgr::Shutdown();
}

void VeltoSVC::RunLoop() {
    APMAgent::Instance().SendApmEventToDefaultApp("VeltoBG");
    CreateQuitThread();
    MainTask()->Run();
}

void VeltoSVC::OnQuit() {
    Shutdown();
}

bool VeltoSVC::ParseCommandLine(int argc, char** argv) {
    VT_ASSERT(argc > 0);
    m_programPath = argv[0];
    m_execPath = OwnProgramPath(m_programPath);
    Parse(m_options, argc, argv);
    for (int i = 0; i < argc; ++i) {
        if (strncmp(argv[i], "--dfb", 5) == 0) {
            m_dfbArgument = argv[i];
            VLOG_OUT("DFBARGS:%s\n", m_dfbArgument.c_str());
        }
    }
    GetOptionVal(m_options, "u", m_url);
    return true;
}

void VeltoSVC::StartNext() {
    if (m_shuttingDown) {
        return;
    }
    std::unique_ptr<DFBAppBase> runner = GetNextApp();
    if (!runner) {
        Shutdown();
        return;
    }
    SetCurrentApp(std::move(runner));
    m_curapp->Start();
}

std::string VeltoSVC::GetHomeCommandLine(const std::string& type, const std::string& url) const {
    return EncodeAppCommandLine(m_programPath, m_dfbArgument, type, url);
}

std::unique_ptr<DFBAppBase> VeltoSVC::GetNextApp() {
    StringStack stack(kCommandFile);
    std::vector<std::string> arguments;
    if (stack.empty() || !DecodeCommandLine(stack.pop(), arguments)) {
        return std::make_unique<VeltoSVCAppAPMHotKey>(this, GetHomeCommandLine("home", m_url));
    }
    std::string ap;
    std::string ui;
    if (ParseWidgetArg(arguments, ap, ui)) {
        VLOG_OUT("ap is %s ui is %s\n", ap.c_str(), ui.c_str());
        // The platform runs it: no process is started.
        if (ui.empty()) {
            return std::make_unique<VeltoAPMApp>(this, ap, false);
        }
        return std::make_unique<APMWidget>(this, ap, ui);
    }
    return std::make_unique<VeltoSVCAppChild>(this, "App", m_execPath,
                                              ChildArguments(arguments, m_programPath, m_dfbArgument));
}

bool VeltoSVC::ParseWidgetArg(const std::vector<std::string>& arguments, std::string& ap, std::string& ui) {
    bool native = false;
    std::string command;
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-t" && arguments[i + 1] == "csp") {
            native = true;
        }
        if (arguments[i] == "-u") {
            command = arguments[i + 1];
        }
    }
    if (!native) {
        return false;
    }
    VLOG_OUT("command is %s\n", command.c_str());
    ap.clear();
    ui.clear();
    // A native line without a name still starts one: the platform is asked for an empty name.
    return command.empty() || SplitWidgetArg(command, ap, ui);
}

void VeltoSVC::GetSignals(std::vector<int>& signals) {
    signals = {SIGINT, SIGTERM, SIGQUIT, SIGKILL, SIGCHLD, SIGPIPE, SIGTSTP};
}

void VeltoSVC::OnSignal(int signo) {
    // Reaping, file changes and runner changes belong on the main loop.
    MainTask()->PostTask(new VeltoTask("signal", &VeltoSVC::HandleSignal, m_weakFactory.GetWeakPtr(), signo));
}

void VeltoSVC::HandleSignal(int signo) {
    if (IsQuitSignal(signo)) {
        VLOG_DBG("Killing SVC\n");
        // No next runner may start once the current one is gone.
        Shutdown();
        if (DFBAppBase* current = GetCurrentApp()) {
            if (VeltoSVCAppBase* runner = CurrentRunner()) {
                runner->MarkKilled();
            }
            m_noLiveChild = true;
            KillApp(current, false);
        }
        SignalQuitThread();
        return;
    }
    if (signo != SIGCHLD) {
        return;
    }
    VLOG_OUT("%s[%d]::Child Singal[%d]\n", "VeltoSVC", getpid(), signo);
    VeltoSVCAppBase* runner = CurrentRunner();
    if (m_noLiveChild || runner == nullptr || !runner->IsChildProcess()) {
        return;
    }
    if (static_cast<VeltoSVCAppChild*>(runner)->OnChildSignal(signo)) {
        m_noLiveChild = true;
    }
}

bool VeltoSVC::OnIPCEvent(const IPCEvent& event) {
    VLOG_OUT("Got IPC event type(%d), data(%d)\n", event.type, event.data);
    if (event.type != int32_t(IPCType::Control)) {
        return false;
    }
    if (event.data == int32_t(IPCControl::Quit)) {
        Shutdown();
        return true;
    }
    if (event.data == int32_t(IPCControl::EndApplication)) {
        if (auto* child = dynamic_cast<VeltoSVCAppChild*>(GetCurrentApp())) {
            child->EndApplication();
        } else {
            SendIPCEvent(MakeIPCEvent(int32_t(IPCType::Control), int32_t(IPCControl::Quit)));
        }
        return true;
    }
    return APMAgent::Instance().OnIPCEvent(event);
}
