#include "shell/ZPNWebApp.h"

#include <cstdlib>

#include "base/Log.h"
#include "base/Paths.h"
#include "device/VeltoNetworkMonitor.h"
#include "display/VTCursorSurface.h"

VELTO_LOG_MODULE("webapp");

namespace {

constexpr VTRect kLoadingRect(1000, 600, 180, 60);

struct HotKey {
    int key;
    void (ZPNWebApp::*handler)(bool&);
};

bool ReplacesApp() {
    static const bool replace = getenv("ZPN_REPLACE_APP") != nullptr;
    return replace;
}

}  // namespace

ZPNWebApp::ZPNWebApp(DFBAppMgr* manager, const std::string& name, const std::string& url, bool flag)
    : ZPNShell(manager, name, url, flag) {
    VLOG_OUT("ZPNWebApp[%p]::ZPNWebApp:%s\n", static_cast<void*>(this), GetUrl().c_str());
}

ZPNWebApp::~ZPNWebApp() {
    VeltoNetworkMonitor::Instance().InstallNotification(nullptr);
    m_loading.reset();
    ZPNShell::TermView();
    VLOG_OUT("ZPNWebApp[%p]::~ZPNWebApp:%s\n", static_cast<void*>(this), GetUrl().c_str());
}

void ZPNWebApp::TermView() {
    VeltoNetworkMonitor::Instance().InstallNotification(nullptr);
    m_loading.reset();
    ZPNShell::TermView();
}

void ZPNWebApp::RegisterCommands(VTAppView& view) {
    using Handler = void (ZPNWebApp::*)(std::string&);
    const std::pair<const char*, Handler> commands[] = {
        {"navigation_mode", &ZPNWebApp::OnChangingNavigationMode},
        {"pagesettings.navmode", &ZPNWebApp::OnPageSettingsNavMode},
        {"page.loading.started", &ZPNWebApp::OnPageLoadingStarted},
        {"page.loading.finished", &ZPNWebApp::OnPageLoadingFinished},
        {"page.loading.failed", &ZPNWebApp::OnPageLoadingFailed},
        {"page.loading.enabled", &ZPNWebApp::OnPageLoadingEnabled},
        {"page.webime.enabled", &ZPNWebApp::OnEnableWebIME},
        {"close", &ZPNWebApp::OnClose},
        {"exit", &ZPNWebApp::OnClose},
        {"window.close()", &ZPNWebApp::OnClose},
        {"history_back", &ZPNWebApp::OnHistoryBack},
        {"loadappwebui", &ZPNWebApp::OnLoadWebApp},
        {"loadapplocal", &ZPNWebApp::OnLoadLocalApp},
        {"loadappnative", &ZPNWebApp::OnLoadNativeApp},
        {"loadappwidget", &ZPNWebApp::OnLoadNativeWidget},
        {"surfdeck", &ZPNWebApp::OnLoadSurfDeck},
        {"focus_item", &ZPNWebApp::OnFocusChanged},
        {"cursor.change", &ZPNWebApp::OnCursorChanged},
        {"page.netinfo.active", &ZPNWebApp::OnNetworkInfoActive},
    };
    view.SetUserAgent(GetUserAgent());
    for (const auto& [name, handler] : commands) {
        view.RegisterCommand(name,
                             [this, handler = handler](std::string& value) { (this->*handler)(value); });
    }
    view.SetIMEMethod(this);
}

void ZPNWebApp::InstallHotKey() {
    constexpr HotKey kHotKeys[] = {
        {DIKS_EXIT, &ZPNWebApp::RequestQuitApp},      {DIKS_F12, &ZPNWebApp::RequestShutdown},
        {DIKS_F5, &ZPNWebApp::RequestReload},         {DIKS_F6, &ZPNWebApp::RequestHistoryBack},
        {DIKS_F7, &ZPNWebApp::RequestHistoryForward}, {DIKS_F9, &ZPNWebApp::OnShowCursor},
        {DIKS_F10, &ZPNWebApp::OnHideCursor},
    };
    for (const HotKey& hotKey : kHotKeys) {
        RegisterHotKey(hotKey.key,
                       [this, handler = hotKey.handler](bool& handled) { (this->*handler)(handled); });
    }
}

void ZPNWebApp::OnLoadNativeApp(std::string& value) {
    ForwardCommand(__func__, "loadappnative", value);
}

void ZPNWebApp::OnLoadNativeWidget(std::string& value) {
    ForwardCommand(__func__, "loadappwidget", value);
}

void ZPNWebApp::OnLoadSurfDeck(std::string& value) {
    ForwardCommand(__func__, "surfdeck", value);
}

void ZPNWebApp::OnFocusChanged(std::string& value) {
    ForwardCommand(__func__, "focus_item", value);
}

void ZPNWebApp::ForwardCommand(const char* operation, const char* command, std::string& value) {
    VLOG_DBG("ZPNWebApp[%p]::%s(%s)\n", static_cast<void*>(this), operation, value.c_str());
    SendCommand(command, value);
}

void ZPNWebApp::OnChangingNavigationMode(std::string& mode) {
    VLOG_DBG("ZPNWebApp[%p]::%s::mode=%s\n", static_cast<void*>(this), __func__, mode.c_str());
    EnableCursor(mode == "cursor");
    m_navMode = mode;
    if (GetAppView() != nullptr) {
        GetAppView()->SetSpatnavMode(mode == "spatnav");
    }
}

void ZPNWebApp::OnPageSettingsNavMode(std::string& mode) {
    EnableCursor(mode == "cursor");
    m_navMode = mode;
}

void ZPNWebApp::EnableCursor(bool enable) {
    VLOG_DBG("ZPNWebApp[%p]::%s(%d)\n", static_cast<void*>(this), __func__, enable);
    DFBScreen* screen = GetScreen();
    DFBInputHandler* input = GetInput();
    if (enable) {
        int x = 0;
        int y = 0;
        screen->CenterMouseCursor(x, y);
        screen->ShowCursor();
        input->EnableKeyCursor(true);
        input->SetMousePosition(x, y);
        OnSetMouseRange();
    } else {
        input->EnableKeyCursor(false);
        screen->HideCursor();
    }
    if (GetAppView() != nullptr) {
        GetAppView()->SetAcceptsIME(enable);
    }
}

void ZPNWebApp::OnSetMouseRange() {
    const VTRect bounds(0, 0, GetScreen()->GetSurface()->GetWidth(), GetScreen()->GetSurface()->GetHeight());
    VLOG_DBG("OnSetMouseRange[%d %d %d %d]\n", bounds.x, bounds.y, bounds.w, bounds.h);
    ScrollWithin(GetInput(), bounds);
}

void ZPNWebApp::OnCursorChanged(std::string& name) {
    VLOG_DBG("ZPNWebApp[%p]::%s(%s)\n", static_cast<void*>(this), __func__, name.c_str());
    if (m_navMode == "cursor") {
        ChangeCursor(CursorTypeFromName(name.c_str()));
    }
}

void ZPNWebApp::OnPageLoadingStarted(std::string&) {
    if (m_loading) {
        return;
    }
    m_loading = std::make_unique<VTLoadingStatus>(
        GetScreen(), kLoadingRect, GetSurfaceProvider()->CreateMemorySurface(kLoadingRect.w, kLoadingRect.h),
        0, static_cast<int>(StackClass::Topmost));
    m_loading->Load(ResourceFileURL("loading.html"));
    m_loading->Show();
}

void ZPNWebApp::EndLoadingStatus() {
    if (m_loading) {
        m_loading->Hide();
        m_loading.reset();
    }
}

void ZPNWebApp::OnPageLoadingEnabled(std::string& value) {
    if (value == "false") {
        EndLoadingStatus();
    }
}

void ZPNWebApp::OnEnableWebIME(std::string& value) {
    VLOG_DBG("ZPNWebApp[%p]::%s()\n", static_cast<void*>(this), __func__);
    View();
    SetWebIME(value == "true");
    if (value == "true") {
        View().SetAcceptsIME(true);
    }
}

bool ZPNWebApp::NeedShowIME(VTWebView* view) {
    return IsWebIMEOn() && VTIMEManager::NeedShowIME(view);
}

void ZPNWebApp::OnIMEShown() {
    if (IsWebIMEOn() && m_navMode == "cursor") {
        GetInput()->EnableKeyCursor(false);
    }
}

void ZPNWebApp::OnIMEHide() {
    if (IsWebIMEOn() && m_navMode == "cursor") {
        GetInput()->EnableKeyCursor(true);
    }
    VTIMEManager::OnIMEHide();
}

void ZPNWebApp::OnLoadWebApp(std::string& url) {
    if (ReplacesApp()) {
        VLOG_DBG("ZPNWebApp[%p]::%s::Replace(%s)\n", static_cast<void*>(this), __func__, url.c_str());
        View().Load(url);
        return;
    }
    VLOG_DBG("ZPNWebApp[%p]::%s::NewView(%s)\n", static_cast<void*>(this), __func__, url.c_str());
    SendCommand("loadappwebui", url);
}

void ZPNWebApp::OnLoadLocalApp(std::string& app) {
    VLOG_DBG("ZPNWebApp[%p]::%s::App(%s)\n", static_cast<void*>(this), __func__, app.c_str());
    if (!IsContainedName(app)) {
        VLOG_ERR("ZPNWebApp[%p]::refused local application outside the resources: %s\n",
                 static_cast<void*>(this), app.c_str());
        return;
    }
    std::string url = ResourceFileURL(app);
    OnLoadWebApp(url);
}

void ZPNWebApp::OnNetworkInfoActive(std::string& value) {
    VLOG_DBG("ZPNWebApp[%p]::%s(%s)\n", static_cast<void*>(this), __func__, value.c_str());
    HandleNetworkInfoActive(value == "true");
}

void ZPNWebApp::HandleNetworkInfoActive(bool active) {
    VLOG_DBG("ZPNWebApp[%p]::%s(%d)\n", static_cast<void*>(this), __func__, active);
    if (!active) {
        VeltoNetworkMonitor::Instance().InstallNotification(nullptr);
        return;
    }
    WeakPtr<ZPNWebApp> self = m_weakFactory.GetWeakPtr();
    // The listener holds the shell weakly: a report that comes after the shell is gone goes nowhere.
    VeltoNetworkMonitor::Instance().InstallNotification(
        std::make_unique<NetworkNotification>([self](bool connected) {
            if (ZPNWebApp* app = self.get()) {
                app->OnNetworkChanged(connected);
            }
        }));
}

void ZPNWebApp::OnNetworkChanged(bool connected) {
    if (GetAppView() == nullptr) {
        return;
    }
    char type[30] = {};
    VeltoNetworkMonitor::Instance().GetNetworkTypeName(type);
    GetAppView()->UpdateNetworkStatus(type, connected ? 1.0 : 0.0);
}

void ZPNWebApp::RequestShutdown(bool& handled) {
    handled = true;
    SendCommand("PowerDown", "True");
}

void ZPNWebApp::RequestReload(bool& handled) {
    handled = true;
    View().SetUserAgent(GetUserAgent());
    View().Reload();
}

void ZPNWebApp::OnShowCursor(bool& handled) {
    handled = true;
    std::string mode = "cursor";
    OnChangingNavigationMode(mode);
}

void ZPNWebApp::OnHideCursor(bool& handled) {
    handled = true;
    std::string mode = "spatnav";
    OnChangingNavigationMode(mode);
}
