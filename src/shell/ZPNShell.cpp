#include "shell/ZPNShell.h"

#include "app/DFBAppMgr.h"
#include "base/Log.h"
#include "base/Paths.h"
#include "display/DeviceConfig.h"

VELTO_LOG_MODULE("webapp");

namespace {

constexpr uint32_t kOpaqueBlack = 0xff000000u;
constexpr const char* kDefaultUrl = "DEFAULT_HOME_URL";

}  // namespace

ZPNShell::ZPNShell(DFBAppMgr* manager, const std::string&, const std::string& url, bool flag)
    : DFBApp(manager),
      VTIMEManager(this, true, false),
      m_flag(flag),
      m_url(url.empty() ? kDefaultUrl : url) {}

ZPNShell::~ZPNShell() {
    m_imeView.reset();
    m_appview.reset();
}

VTAppView& ZPNShell::View() {
    VT_ASSERT(m_appview.get());
    return *m_appview;
}

bool ZPNShell::NeedAppMgrStartDefaultApp() {
    VLOG_DBG("%s[%p]::%s, ret(%d)\n", ClassName(), static_cast<void*>(this), __func__, !m_flag);
    return !m_flag;
}

void ZPNShell::OnSystemOOM(int level) {
    if (m_appview) {
        m_appview->MarkOOM(level != 0);
    }
}

bool ZPNShell::OnPreKeyEvent(VTEvent& event) {
    return m_appview && m_appview->GetPage() != nullptr && m_appview->GetPage()->HandleKeyHooks(event);
}

bool ZPNShell::OnScreenEvent(const VTEvent& event) {
    return OnPreKey(event) || DFBApp::OnScreenEvent(event);
}

bool ZPNShell::LoadApp() {
    VLOG_DBG("%s[%p]::%s\n", ClassName(), static_cast<void*>(this), __func__);
    if (!InitView()) {
        return false;
    }
    InstallHotKey();
    PrepareNavigation();
    LoadPage();
    return true;
}

bool ZPNShell::InitView() {
    VLOG_DBG("%s[%p]::%s\n", ClassName(), static_cast<void*>(this), __func__);
    const DeviceConfig* config = DeviceConfig::Instance();
    const VTRect rect(0, 0, config->GetWidth(), config->GetHeight());
    m_appview =
        std::make_unique<VTAppView>("ZPN", GetMainTask(), GetScreen(), rect,
                                    GetSurfaceProvider()->CreateMemorySurface(rect.w, rect.h), kOpaqueBlack);
    RegisterCommands(*m_appview);
    m_appview->SetSitePatch(m_sitePatch);
    m_appview->GetPage()->SetOOMHandler(this);
    return true;
}

void ZPNShell::LoadPage() {
    VLOG_DBG("%s[%p]::%s\n", ClassName(), static_cast<void*>(this), __func__);
    VTAppView& view = View();
    view.SetInputActive(true);
    view.Load(m_url);
    view.SetScriptCloseWindowEnabled(true);
    view.Show();
    view.Focus();
}

void ZPNShell::StopApp() {
    VLOG_DBG("%s[%p]::%s\n", ClassName(), static_cast<void*>(this), __func__);
    TermView();
}

void ZPNShell::TermView() {
    VLOG_DBG("%s[%p]::%s\n", ClassName(), static_cast<void*>(this), __func__);
    m_imeView.reset();
    m_appview.reset();
}

void ZPNShell::SetWebIME(bool enabled) {
    if (!enabled && m_imeView && IsShown()) {
        // Hidden while still switched on, so that the manager finds the keyboard and gives the focus back
        // to its client: a keyboard view deleted while focused leaves no view for the remote.
        HideIME();
    }
    m_webIme = enabled;
    if (!enabled) {
        m_imeView.reset();
    }
}

VTIMEBase* ZPNShell::CreateIME() {
    if (m_webIme && !m_imeView) {
        const VTRect& area = DeviceConfig::Instance()->GetImeArea();
        m_imeView = VTIMEBase::Create(GetMainTask(), GetScreen(), area,
                                      GetSurfaceProvider()->CreateMemorySurface(area.w, area.h),
                                      ResourceFileURL("ime.html"), this);
    }
    return m_webIme ? m_imeView.get() : nullptr;
}

void ZPNShell::RequestQuitApp(bool& handled) {
    handled = true;
    KillSelf();
}

void ZPNShell::RequestHistoryBack(bool& handled) {
    handled = true;
    View().Backward();
}

void ZPNShell::RequestHistoryForward(bool& handled) {
    handled = true;
    View().Forward();
}
