#include "web/VTPage.h"

#include <algorithm>

#include "base/FileUtils.h"
#include "base/GMainTask.h"
#include "base/Log.h"
#include "device/APMAgent.h"
#include "device/TVSourceManager.h"

VELTO_LOG_MODULE("vtpage");

namespace {

constexpr int kFullCollection = 7;
constexpr size_t kMaxHeldScripts = 16;  // scripts run before the first document shows
constexpr const char* kUserAgentSuffix = "----Orvane";

}  // namespace

VTPage::VTPage(const std::string& name, VTPageObserver* observer, int width, int height, uint32_t background)
    : m_width(width),
      m_height(height),
      m_background(background),
      m_keyMapper(VTPageKeyMapper::Default()),
      m_observer(observer),
      m_name(name),
      m_drm(CreateDrmContext(this)) {
    VLOG_DBG("Page[%s]:%s(%p)\n", m_name.c_str(), "VTPage", static_cast<void*>(this));
}

VTPage::~VTPage() {
    VLOG_DBG("Page[%s]:%s(%p)\n", m_name.c_str(), "~VTPage", static_cast<void*>(this));
    if (m_view != nullptr) {
        DestroyView();
        webkit_request_gc(kFullCollection);
    }
    m_drm.reset();
    VLOG_DBG("Page[%s]:%s(%p) done\n", m_name.c_str(), "~VTPage", static_cast<void*>(this));
}

void VTPage::DestroyView() {
    m_view.reset();
    m_documentLoaded = false;
    m_loadStarted = false;
    m_heldKeys.clear();
    m_heldScripts.clear();
}

void VTPage::SetKeyMapper(VTPageKeyMapper* mapper) {
    VLOG_DBG("Page[%s]:%s(%p)\n", m_name.c_str(), __func__, static_cast<void*>(mapper));
    m_keyMapper = mapper != nullptr ? mapper : VTPageKeyMapper::Default();
}

void VTPage::SetSitePatch(VTSitePatch* patch) {
    VLOG_DBG("Page[%s]:%s(%p)\n", m_name.c_str(), __func__, static_cast<void*>(patch));
    m_sitePatch = patch;
}

void VTPage::SetOOMHandler(VTPageOOMHandler* handler) {
    VLOG_DBG("Page[%s]:%s(%p)\n", m_name.c_str(), __func__, static_cast<void*>(handler));
    m_oomHandler = handler;
}

void VTPage::SetPluginFactory(VTPluginFactory* factory) {
    VLOG_DBG("Page[%s]:%s(%p)\n", m_name.c_str(), __func__, static_cast<void*>(factory));
    VLOG_DBG("Page[%s]:Set JSPlugin factory:%s\n", m_name.c_str(),
             factory != nullptr ? factory->GetName() : "NULL");
    m_pluginFactory = factory;
}

void VTPage::FindSettings(const std::string& url) {
    m_settings = m_sitePatch->GetPageSettings(url);
    VLOG_DBG("Page[%s]::Get page settings[%p] from site patch: %s\n", m_name.c_str(),
             static_cast<const void*>(m_settings), m_sitePatch->GetSettingsFile().c_str());
    if (m_settings != nullptr) {
        m_settings->Dump();
    }
}

void VTPage::OnBeforeCreateWebView(const std::string& url) {
    if (m_sitePatch == nullptr) {
        return;
    }
    FindSettings(url);
    if (m_settings != nullptr) {
        m_background = m_settings->backgroundColor;
    }
}

void VTPage::Load(const std::string& url, bool remember) {
    VT_ASSERT_ON_MAIN_LOOP();
    VLOG_DBG("Page[%s]:%s(%d):%s\n", m_name.c_str(), "Load", remember, url.c_str());
    if (m_oom && m_oomHandler != nullptr) {
        m_oom = m_oomHandler->OnPageOOMChangeURL(this);
    }
    if (m_view == nullptr) {
        OnBeforeCreateWebView(url);
        VLOG_DBG("Page[%s]:Create WebView: %s\n", m_name.c_str(), url.c_str());
        m_view.reset(
            webview_create(&kCallbacks, this, std::max(m_width, 0), std::max(m_height, 0), m_background));
        if (m_view != nullptr) {
            webview_set_useragent_suffix(m_view.get(), kUserAgentSuffix);
            if (m_pluginFactory != nullptr) {
                VLOG_DBG("Page[%s]:Install JSPlugin factory:%s\n", m_name.c_str(),
                         m_pluginFactory->GetName());
                webview_install_plugin_factory(m_view.get(), m_pluginFactory);
            }
            if (m_observer != nullptr) {
                m_observer->OnWebViewCreated();
            }
        }
    }
    if (m_view == nullptr) {
        VLOG_ERR("Page[%s]:Create WebView failed: %s\n", m_name.c_str(), url.c_str());
        return;
    }
    if (remember) {
        m_homeUrl = url;
    }
    DoLoadURL(url);
    m_homeOnClose = m_settings != nullptr && m_settings->Flag(PageFlag::HomeOnClose);
}

void VTPage::DoLoadURL(const std::string& url) {
    VLOG_DBG("Page[%s]:%s:%s\n", m_name.c_str(), "DoLoadURL", url.c_str());
    m_currentUrl = url;
    OnWillLoadURL(url);
    if (TVSourceManager* sources = TVSourceManager::GetManager()) {
        std::string language;
        if (sources->GetTVOSDLanguage(language) || APMAgent::Instance().GetOSDLanguage(language)) {
            webview_set_language(m_view.get(), language.c_str());
        }
    }
    webview_loadurl(m_view.get(), url.c_str());
    OnDidLoadURL();
}

void VTPage::OnWillLoadURL(const std::string& url) {
    if (m_sitePatch != nullptr) {
        FindSettings(url);
    }
    if (!m_userAgent.empty()) {
        VLOG_DBG("Page[%s]::Apply UserAgent: %s\n", m_name.c_str(), m_userAgent.c_str());
        webview_set_useragent(m_view.get(), m_userAgent.c_str());
    } else if (m_settings != nullptr && !m_settings->userAgent.empty()) {
        VLOG_DBG("Page[%s]::Apply UserAgent from site patch: %s\n", m_name.c_str(),
                 m_settings->userAgent.c_str());
        webview_set_useragent(m_view.get(), m_settings->userAgent.c_str());
    }
    if (m_settings != nullptr) {
        const VTPageSettings& s = *m_settings;
        VLOG_DBG("Page[%s]::Apply navmode from site patch: %s\n", m_name.c_str(), s.navMode.c_str());
        m_background = s.backgroundColor;
        webview_set_background_color(m_view.get(), m_background);
        SetSpatnavMode(s.navMode == "spatnav");
        webview_set_scrollbar_enabled(m_view.get(), s.Flag(PageFlag::Scrollbar));
        webview_set_script_close_window(m_view.get(), s.Flag(PageFlag::ScriptClose));
        webview_set_web_security(m_view.get(), s.Flag(PageFlag::WebSecurity));
        webview_set_iframe_options(m_view.get(), s.Flag(PageFlag::IframeFirst),
                                   s.Flag(PageFlag::IframeSecond));
        // The engine reads the style sheet itself and would wait on a pipe in its place.
        if (!s.userStyleSheet.empty() && IsGuardedFile(s.userStyleSheet, FileGuard())) {
            webview_set_user_css(m_view.get(), s.userStyleSheet.c_str());
        }
    }
    if (m_observer != nullptr) {
        m_observer->OnPageSettings(m_settings);
    }
}

void VTPage::LoadUserJS(const std::string& path) {
    VLOG_DBG("Page[%s]:%s:%s\n", m_name.c_str(), "LoadUserJS", path.c_str());
    if (m_view == nullptr) {
        VLOG_ERR("Page[%s]::No webview to load UserJS: %s\n", m_name.c_str(), path.c_str());
        return;
    }
    VLOG_DBG("Loading UserJS: %s\n", path.c_str());
    std::string script;
    // Only a regular file: a pipe in its place would hold the main loop, and its size would be nonsense.
    if (ReadGuardedFile(path, FileGuard(), script) != GuardedRead::Done) {
        VLOG_ERR("Page[%s]::Failed to open UserJS: %s\n", m_name.c_str(), path.c_str());
        return;
    }
    const long size = static_cast<long>(script.size());
    VLOG_DBG("Page[%s]::Start UserJS(size:%ld): %s\n", m_name.c_str(), size, path.c_str());
    if (webview_execute(m_view.get(), script.c_str()) == 0) {
        VLOG_ERR("Load User JS %s Fail!\n", path.c_str());
    }
    VLOG_DBG("Page[%s]::Finish UserJS(size:%ld): %s\n", m_name.c_str(), size, path.c_str());
}

void VTPage::Reload() {
    VT_ASSERT_ON_MAIN_LOOP();
    if (m_oom && m_oomHandler != nullptr) {
        m_oom = m_oomHandler->OnPageOOMChangeURL(this);
        VLOG_DBG("Page[%s]::OOM flag(%d)\n", m_name.c_str(), m_oom);
        if (!m_oom) {
            Load(m_currentUrl, false);
        }
        return;
    }
    if (m_view != nullptr) {
        VLOG_DBG("Page[%s]::Reload page\n", m_name.c_str());
        webview_reload(m_view.get());
    }
}

void VTPage::Stop(bool destroy) {
    VT_ASSERT_ON_MAIN_LOOP();
    if (m_view == nullptr) {
        return;
    }
    VLOG_DBG("Page[%s]::%s(%d)\n", m_name.c_str(), "Stop", destroy);
    webview_stop(m_view.get());
    if (destroy) {
        DestroyView();
    }
}

void VTPage::Clear() {
    if (m_view == nullptr) {
        return;
    }
    VLOG_DBG("Page[%s]::%s\n", m_name.c_str(), __func__);
    DestroyView();
}

void VTPage::Backward() {
    if (m_view == nullptr) {
        return;
    }
    const int stepped = webview_backward(m_view.get());
    VLOG_DBG("Page[%s]::%s(%d)\n", m_name.c_str(), "Backward", stepped);
    if (stepped == 0 && m_settings != nullptr && m_settings->Flag(PageFlag::CloseOnBackFail)) {
        VLOG_DBG("Page[%s]::Close window on backward failed\n", m_name.c_str());
        OnScriptCloseWindow();
    }
}

void VTPage::Forward() {
    if (m_view == nullptr) {
        return;
    }
    const int stepped = webview_forward(m_view.get());
    VLOG_DBG("Page[%s]::%s(%d)\n", m_name.c_str(), "Forward", stepped);
}

void VTPage::ExecuteScript(const char* script) {
    if (m_view == nullptr) {
        return;
    }
    if (!m_documentLoaded) {
        if (m_heldScripts.size() < kMaxHeldScripts) {
            VLOG_DBG("Page[%s]::Hold a script until the page has loaded\n", m_name.c_str());
            m_heldScripts.emplace_back(script);
        } else {
            VLOG_WRN("Page[%s]::Dropped a script: too many scripts before the page loaded\n", m_name.c_str());
        }
        return;
    }
    VLOG_INF("Page[%s]::Execute Script:%s\n", m_name.c_str(), script);
    webview_execute(m_view.get(), script);
}

void VTPage::SetUserAgent(const std::string& agent) {
    VLOG_DBG("Page[%s]::%s(%s)\n", m_name.c_str(), __func__, agent.c_str());
    m_userAgent = agent;
}

void VTPage::SetScrollbarVisible(bool visible) {
    if (m_view != nullptr) {
        VLOG_DBG("Page[%s]::%s(%d)\n", m_name.c_str(), __func__, visible);
        webview_set_scrollbar_enabled(m_view.get(), visible);
    }
}

void VTPage::SetScriptCloseWindowEnabled(bool enabled) {
    if (m_view != nullptr) {
        VLOG_DBG("Page[%s]::%s(%d)\n", m_name.c_str(), __func__, enabled);
        webview_set_script_close_window(m_view.get(), enabled);
    }
}

void VTPage::UpateNetworkStatus(const char* type, double value) {
    if (m_view != nullptr) {
        VLOG_DBG("Page[%s]::%s(%s:%lf)\n", m_name.c_str(), __func__, type, value);
        webview_update_network_connection(m_view.get(), type, value);
    }
}

void VTPage::SetSpatnavMode(bool enabled) {
    if (m_view != nullptr) {
        VLOG_DBG("Page[%s]::%s(%d)\n", m_name.c_str(), __func__, enabled);
        webview_set_spatnav_enabled(m_view.get(), enabled);
    }
}

void VTPage::SetInputActive(bool active) {
    if (m_view != nullptr) {
        VLOG_DBG("Page[%s]::%s(%d)\n", m_name.c_str(), __func__, active);
        webview_set_active(m_view.get(), active);
    }
}

void VTPage::SetIframeOptions(bool first, bool second) {
    if (m_view != nullptr) {
        VLOG_DBG("Page[%s]::%s(%d,%d)\n", m_name.c_str(), __func__, first, second);
        webview_set_iframe_options(m_view.get(), first, second);
    }
}

void VTPage::UpdateBatteryStatus(bool present, bool charging, double level) {
    if (m_view == nullptr) {
        return;
    }
    VLOG_DBG("Page[%s]::%s(%d:%d,%f)\n", m_name.c_str(), __func__, present, charging, level);
    if (!present) {
        webview_update_battery_status(m_view.get(), false, 0.0, 0.0, -1.0);
        return;
    }
    webview_update_battery_status(m_view.get(), charging, 0.0, 0.0, std::clamp(level, 0.0, 100.0));
}

void VTPage::PaintTo(Cairo* cairo, int x, int y, const VTRect& rect) {
    VLOG_LOG("Page[%s]::%s({%d,%d},{%d,%d,%d,%d})\n", m_name.c_str(), __func__, x, y, rect.x, rect.y, rect.w,
             rect.h);
    if (cairo == nullptr) {
        return;
    }
    cairo->Translate(x, y);
    if (m_view == nullptr || cairo->GetCairo() == nullptr) {
        VLOG_ERR("Page[%s]::Invalid webview context\n", m_name.c_str());
        return;
    }
    webview_paint(m_view.get(), cairo->GetCairo(), rect.x, rect.y, rect.w, rect.h);
}

void VTPage::MarkOOM(bool oom) {
    VLOG_DBG("Page[%s]:%s(%d)\n", m_name.c_str(), __func__, oom);
    if (oom == m_oom) {
        return;
    }
    VLOG_DBG("Set OOM flag:%d\n", oom);
    m_oom = oom;
    if (m_oom && m_oomHandler != nullptr) {
        // The page stays marked whatever the handler answers.
        static_cast<void>(m_oomHandler->OnPageOOM(this));
    }
}

void VTPage::ChangeURLAfterOOM(const std::string& url) {
    VLOG_DBG("Page[%s]:%s:%s\n", m_name.c_str(), __func__, url.c_str());
    if (m_oom && m_oomHandler != nullptr) {
        m_oom = m_oomHandler->OnPageOOMChangeURL(this);
        VLOG_DBG("OOM flag:%d\n", m_oom);
    }
    Load(url, false);
}
