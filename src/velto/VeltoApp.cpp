#include "velto/VeltoApp.h"

#include <glib.h>
#include <webview.h>

#include <csignal>
#include <cstring>

#include "app/APMApp.h"
#include "base/Env.h"
#include "base/GLibHandles.h"
#include "base/Log.h"
#include "base/Paths.h"
#include "device/VeltoNetworkMonitor.h"
#include "display/DeviceConfig.h"
#include "ssd20x/VeltoAPM.h"
#include "velto/AppCommandLine.h"
#include "velto/ShellFactory.h"
#include "velto/StringStack.h"
#include "velto/SystemMemory.h"
#include "velto/VeltoAPMApp.h"

VELTO_LOG_MODULE("vltsvc");

namespace {

struct AppType {
    const char* type;
    const char* name;        // of the web shell
    const char* defaultURL;  // a resource name when `local`
    bool local;
};
constexpr AppType kAppTypes[] = {
    {"home", "HOME", "lan/home.html", true}, {"pirel", "PIREL", VELTO_PIREL_URL, false},
    {"zpn", "ZPN", "lan/zpn.html", true},    {"web", "WEB", VELTO_WEB_URL, false},
    {"sys", nullptr, nullptr, false},        {"sto", "STORE", VELTO_STORE_URL, false},
    {"csp", nullptr, nullptr, false},
};

const AppType* FindAppType(const std::string& type) {
    for (const AppType& entry : kAppTypes) {
        if (type == entry.type) {
            return &entry;
        }
    }
    return nullptr;
}

constexpr const char kFocusQuery[] = "?focus_item=";
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGKILL};

// A value from a page that goes into a command line: one line, and never taken for an option.
bool IsSafeArgument(const std::string& value) {
    return value.find_first_of("\r\n") == std::string::npos && (value.empty() || value[0] != '-');
}

}  // namespace

VeltoApp::VeltoApp()
    : DFBContextedAppMgr(&GMainTask::Instance()),
      ProcHelper("VeltoApp"),
      m_memory_limit(GetU32FromEnv("VELTO_MEMORY_LOW_LIMIT", kDefaultMemoryLimitKB, "Memory Limit")) {
    VT_ASSERT(MainTask());
    m_ipcInput = std::make_unique<IPCInput>(kAppInputPipe, this, 0);
    InstallSignalHandler();
}

VeltoApp::~VeltoApp() {
    // No signal may reach the quit thread once it is going.
    RemoveSignalHandler();
    StopQuitThread();
    m_ipcInput.reset();
    webview_network_set_callback(nullptr, nullptr);
    m_curapp.reset();  // before the site patch it borrows
    m_sitePatch.reset();
}

void VeltoApp::Shutdown() {
    if (m_shuttingDown.exchange(true)) {
        return;
    }
    DFBContextedAppMgr::Shutdown();
}

void VeltoApp::RunLoop() {
    CreateQuitThread();
    MainTask()->Run();
}

void VeltoApp::OnQuit() {
    Shutdown();
}

void VeltoApp::GetSignals(std::vector<int>& signals) {
    signals = {SIGINT, SIGTERM, SIGQUIT, SIGKILL, SIGPIPE, SIGTSTP};
}

void VeltoApp::OnSignal(int signo) {
    for (int quit : kQuitSignals) {
        if (signo == quit) {
            VLOG_OUT("Killing App\n");
            SignalQuitThread();
            return;
        }
    }
    VLOG_OUT("SIGNAL[%d],ignore it !\n", signo);
}

bool VeltoApp::ParseCommandLine(int argc, char** argv) {
    VT_ASSERT(argc > 0);
    m_programPath = argv[0];
    Parse(m_options, argc, argv);
    for (int i = 0; i < argc; ++i) {
        VLOG_OUT("ParseCommandLine [%d]%s\n", i, argv[i]);
        if (strncmp(argv[i], "--dfb", 5) == 0) {
            m_dfbArgument = argv[i];
            VLOG_OUT("DFBARGS:%s\n", m_dfbArgument.c_str());
        }
    }
    if (!SetupCommandStack()) {
        VLOG_ERR("Failed to setup command stack\n");
        return false;
    }
    CheckCmdAppOption();
    webview_network_set_callback(this, &on_system_oom);
    return true;
}

void VeltoApp::CheckCmdAppOption() {
    m_type = "home";
    std::string type;
    if (GetOptionVal(m_options, "t", type)) {
        if (FindAppType(type) != nullptr) {
            m_type = type;
        } else {
            VLOG_ERR("Unrecognized app type, fallback to %s\n", "home");
        }
    }
    m_url.clear();
    GetOptionVal(m_options, "u", m_url);
    if (m_url.empty()) {
        const AppType* entry = FindAppType(m_type);
        if (entry->defaultURL == nullptr) {
            VLOG_ERR("%s\n", m_type == "sys" ? "Excepted system widget" : "Excepted system app");
        } else {
            m_url = entry->local ? ResourceFileURL(entry->defaultURL) : entry->defaultURL;
        }
    }
    m_focusItem.clear();
    GetOptionVal(m_options, "f", m_focusItem);
}

bool VeltoApp::SetupCommandStack() {
    StringStack::Reset(kCommandOutbox);
    return true;
}

bool VeltoApp::NeedsDisplay(const std::string& type) {
    return type != "csp" && type != "sys";
}

bool VeltoApp::InitContext(int argc, char** argv) {
    if (!NeedsDisplay(m_type)) {
        return true;
    }
    // Without its platform DirectFB's start crashes instead of failing: look for it first.
    if (!CheckPlatformReady()) {
        VLOG_ERR("No display platform: the media layer does not answer\n");
        return false;
    }
    return DFBContextedAppMgr::InitContext(argc, argv);
}

void VeltoApp::FailStart() {
    m_startFailed = true;
    Shutdown();
}

void VeltoApp::DoStartDefaultApp() {
    if (m_shuttingDown) {
        return;
    }
    if (!BringToForeground(m_type)) {
        VLOG_ERR("No screen for the application\n");
        FailStart();
        return;
    }
    if (!LoadApplication(m_type, GetStartURL())) {
        VLOG_ERR("Failed to load the application %s\n", m_type.c_str());
        FailStart();
        return;
    }
    MainTask()->PostTask(
        new VeltoTask("start-netmonitor", [] { VeltoNetworkMonitor::Instance().StartMonitor(); }));
}

std::string VeltoApp::GetStartURL() const {
    if (m_focusItem.empty()) {
        return m_url;
    }
    // A home page restarted with its focus item carries it already: replace it rather than add another.
    const std::string base = m_url.substr(0, m_url.find(kFocusQuery));
    GCharPtr escaped(g_uri_escape_string(m_focusItem.c_str(), nullptr, FALSE));
    return base + kFocusQuery + escaped.get();
}

std::string VeltoApp::GetSitePatchFile() const {
    if (const char* file = getenv("VELTO_SITE_PATCH")) {
        return file;
    }
    if (m_type == "zpn") {
        return "zpn.json";
    }
    return m_type == "pirel" ? "pirel.json" : "app.json";
}

bool VeltoApp::BringToForeground(const std::string& type) {
    if (!NeedsDisplay(type)) {
        return true;
    }
    VLOG_OUT("Request focus for foregraound mode\n");
    return InitAppCtx(
        [](DFBSurfaceProvider* provider) { return DeviceConfig::GetDefaultScreenSurface(provider); });
}

bool VeltoApp::BringToBackground(const std::string& type) {
    if (!NeedsDisplay(type)) {
        return false;
    }
    VLOG_OUT("Request focus for background mode\n");
    m_focusItem.clear();
    TermAppCtx();
    return true;
}

bool VeltoApp::ParseWidgetArg(const std::string& arg, std::string& ap, std::string& ui) {
    return SplitWidgetArg(arg, ap, ui);
}

std::unique_ptr<DFBAppBase> VeltoApp::CreateApplication(const std::string& type, const std::string& url) {
    if (type == "csp") {
        return std::make_unique<VeltoAPMApp>(this, url, false);
    }
    if (type == "sys") {
        std::string ap;
        std::string ui;
        if (!ParseWidgetArg(url, ap, ui)) {
            VLOG_ERR("Failed to parse system widget: %s\n", url.c_str());
            return nullptr;
        }
        VLOG_OUT("ap is %s ui is %s\n", ap.c_str(), ui.c_str());
        if (ui.empty()) {
            return std::make_unique<VeltoAPMApp>(this, ap, false);
        }
        return std::make_unique<APMWidget>(this, ap, ui);
    }
    const AppType* entry = FindAppType(type);
    if (entry == nullptr || entry->name == nullptr) {
        return nullptr;
    }
    return CreateShellApp(this, type, entry->name, url);
}

bool VeltoApp::LoadApplication(const std::string& type, const std::string& url) {
    m_curapp.reset();
    std::unique_ptr<DFBAppBase> app = CreateApplication(type, url);
    if (!app) {
        return false;
    }
    if (app->IsDFBApp()) {
        m_sitePatch.reset();
        m_sitePatch = LoadSitePatch(GetSitePatchFile());
        app->SetSitePatch(m_sitePatch.get());
    } else {
        BringToBackground(type);
    }
    SetCurrentApp(std::move(app));
    return m_curapp->Start();
}

void VeltoApp::SaveNextAppCmd(const std::string& type, const std::string& url) {
    VLOG_OUT("Save next app:%s|%s\n", type.c_str(), url.c_str());
    StringStack outbox(kCommandOutbox);
    outbox.push(EncodeAppCommandLine(m_programPath, m_dfbArgument, type, url));
}

void VeltoApp::DoSendCommand(const std::string& command, const std::string& argument) {
    VLOG_OUT("[%s]:%s\n", command.c_str(), argument.c_str());
    if (m_shuttingDown) {
        // The application is on its way out: a second change would add its lines behind the first.
        VLOG_ERR("Ignored command while quitting:%s\n", command.c_str());
        return;
    }
    if (command == "PowerDown") {
        VLOG_OUT("Shutdown ,quit APP\n");
        Shutdown();
        return;
    }
    if (m_type != "home") {
        VLOG_ERR("Unsupported command:%s\n", command.c_str());
        return;
    }
    if (command == "focus_item") {
        VLOG_OUT("Focus changed to %s\n", argument.c_str());
        m_focusItem = argument;
        return;
    }
    const std::string home = GetStartURL();
    struct Change {
        const char* command;
        const char* what;
        const char* type;
        bool local;     // the argument names a page under the resource directory
        bool homeLine;  // home runs again after it
    };
    static constexpr Change kChanges[] = {
        {"loadappwebui", "Load Web App", "web", false, true},
        {"loadappnative", "Load Native App", "csp", false, true},
        {"loadappwidget", "Load Native Widget", "sys", false, false},
        {"surfdeck", "Load Surf Deck", "zpn", true, true},
    };
    for (const Change& change : kChanges) {
        if (command != change.command) {
            continue;
        }
        VLOG_OUT("%s:%s\n", change.what, argument.c_str());
        if (!IsSafeArgument(argument) || (change.local && !IsContainedName(argument))) {
            VLOG_ERR("Refused %s of a page: %s\n", command.c_str(), argument.c_str());
            return;
        }
        SaveNextAppCmd(change.type, change.local ? ResourceFileURL(argument) : argument);
        if (change.homeLine) {
            SaveNextAppCmd("home", home);
        }
        Shutdown();
        return;
    }
    VLOG_ERR("Unsupported command:%s\n", command.c_str());
}

bool VeltoApp::OnIPCEvent(const IPCEvent& event) {
    VLOG_OUT("Got IPC event type(%d), data(%d)\n", event.type, event.data);
    switch (static_cast<IPCType>(event.type)) {
        case IPCType::Control:
            if (event.data == int32_t(IPCControl::Quit)) {
                Shutdown();
                return true;
            }
            if (event.data == int32_t(IPCControl::InputOn) || event.data == int32_t(IPCControl::InputOff)) {
                if (DFBAppBase* app = GetCurrentApp()) {
                    app->EnableInput(event.data == int32_t(IPCControl::InputOn));
                }
                return true;
            }
            return false;
        case IPCType::Key:
            for (const int type : {int(VTEventType::KeyDown), int(VTEventType::KeyUp)}) {
                if (DFBAppBase* app = GetCurrentApp()) {
                    VTEvent key;
                    key.type = type;
                    key.key = event.data;
                    app->InjectEvent(key);
                }
            }
            return true;
        case IPCType::LogLevel: {
            const std::string tag = event.Text();
            VLOG_OUT("Set [%s] %d\n", tag.c_str(), event.data);
            LogRegistry::Instance().SetLevel(tag, event.data);
            return false;
        }
    }
    return false;
}

void VeltoApp::OnSystemOOM(bool low) {
    VLOG_OUT("Got system OOM(%u) event.\n", unsigned(low));
    if (DFBAppBase* app = GetCurrentApp()) {
        app->OnSystemOOM(low);
    } else {
        VLOG_ERR("Incorrect application context\n");
    }
}

void VeltoApp::OnMemoryStatus(bool low) {
    m_lowMemory = low;
    OnSystemOOM(low);
}

int on_system_oom(void* context) {
    auto* manager = static_cast<VeltoApp*>(context);
    if (manager == nullptr) {
        return 0;
    }
    MemInfo info;
    if (!ReadMemInfo(info)) {
        return 0;
    }
    const bool low = NextLowMemoryStatus(manager->IsMemoryLow(), info, manager->GetMemoryLimit());
    if (low == manager->IsMemoryLow()) {
        return 0;
    }
    VLOG_OUT(" Set OOM status is %d!!!! m_memory_limit is %lu\n", int(low),
             (unsigned long)manager->GetMemoryLimit());
    VLOG_OUT(" [MemTotal] = %lu  \n", (unsigned long)info.total);
    VLOG_OUT(" [MemFree] = %lu \n", (unsigned long)info.free);
    VLOG_OUT(" [Buffers] = %lu \n", (unsigned long)info.buffers);
    VLOG_OUT(" [Cached] = %lu \n", (unsigned long)info.cached);
    VLOG_OUT(" [SwapCached] = %lu \n", (unsigned long)info.swapCached);
    manager->OnMemoryStatus(low);
    return 1;
}
