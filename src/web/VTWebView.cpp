#include "web/VTWebView.h"

#include <cstdio>

#include "base/Log.h"
#include "base/Paths.h"
#include "display/VTCursorSurface.h"

VELTO_LOG_MODULE("wbview");

namespace {

constexpr const char* kVirtualKeysScript = "userjs/vk.js";

const char* OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

const char* BoolText(bool value) {
    return value ? "true" : "false";
}

}  // namespace

VTWebView::VTWebView(const std::string& name, VTScreen* screen, const VTRect& rect,
                     std::unique_ptr<VTSurface> surface, uint32_t background, int stackClass)
    : VTWindow(screen, name, rect, std::move(surface), stackClass, nullptr),
      m_page(std::make_unique<VTPage>(name, this, rect.w, rect.h, background)) {
    SetEventTarget(m_page.get());
}

VTWebView::~VTWebView() {
    SetEventTarget(nullptr);
    m_page.reset();
}

void VTWebView::SetSitePatch(VTSitePatch* patch) {
    if (m_page) {
        m_page->SetSitePatch(patch);
    }
}

bool VTWebView::AcceptsIMEType(int type) {
    return m_webIme && type == WEBVIEW_INPUT_TEXT;
}

void VTWebView::SendIMEKey(int key) {
    if (m_page) {
        m_page->SendIMEKey(key);
    }
}

void VTWebView::SendIMEText(const std::string& text) {
    if (m_page) {
        m_page->SendIMEText(text);
    }
}

void VTWebView::Load(const std::string& url) {
    if (m_page) {
        m_page->Load(url, true);
    }
}

// Each of these does nothing while the view has no page.

void VTWebView::SetPluginFactory(VTPluginFactory* factory) {
    if (m_page) {
        m_page->SetPluginFactory(factory);
    }
}

void VTWebView::SetScrollbarVisible(bool visible) {
    if (m_page) {
        m_page->SetScrollbarVisible(visible);
    }
}

void VTWebView::SetScriptCloseWindowEnabled(bool enabled) {
    if (m_page) {
        m_page->SetScriptCloseWindowEnabled(enabled);
    }
}

void VTWebView::ExecuteScript(const char* script) {
    if (m_page) {
        m_page->ExecuteScript(script);
    }
}

void VTWebView::UpdateNetworkStatus(const char* type, double value) {
    if (m_page) {
        m_page->UpateNetworkStatus(type, value);
    }
}

void VTWebView::UpdateBatteryStatus(bool present, bool charging, double level) {
    if (m_page) {
        m_page->UpdateBatteryStatus(present, charging, level);
    }
}

void VTWebView::SetIframeOptions(bool first, bool second) {
    if (m_page) {
        m_page->SetIframeOptions(first, second);
    }
}

void VTWebView::SetUserAgent(const std::string& agent) {
    if (m_page) {
        m_page->SetUserAgent(agent);
    }
}

void VTWebView::SetSpatnavMode(bool enabled) {
    if (m_page) {
        m_page->SetSpatnavMode(enabled);
    }
}

void VTWebView::MarkOOM(bool oom) {
    if (m_page) {
        m_page->MarkOOM(oom);
    }
}

void VTWebView::Reload() {
    if (m_page) {
        m_page->Reload();
    }
}

void VTWebView::Stop(bool destroy) {
    if (m_page) {
        m_page->Stop(destroy);
    }
}

void VTWebView::Backward() {
    if (m_page) {
        m_page->Backward();
    }
}

void VTWebView::Forward() {
    if (m_page) {
        m_page->Forward();
    }
}

void VTWebView::SendPageEvent(const char* name, const char* value) {
    if (m_pageEvents) {
        OnViewEvent(name, OrEmpty(value));
    }
}

void VTWebView::LoadVirtualKeys() {
    const std::string path = ResourceFilePath(kVirtualKeysScript);
    VLOG_DBG("VTWebView::OnBeforeFirstScript:%s\n", path.c_str());
    m_page->LoadUserJS(path);
}

void VTWebView::OnBeforeFirstScript(bool) {
    LoadVirtualKeys();
}

void VTWebView::OnBeforeFirstScript(bool, const std::string& scriptPath) {
    LoadVirtualKeys();
    m_page->LoadUserJS(scriptPath);
}

void VTWebView::OnPageUpdated(VTPage* page, const VTRect& rect) {
    VT_ASSERT(m_page.get() == page);
    InvalidateRect(rect);
}

void VTWebView::OnScriptCloseWindow() {
    if (m_closeRequested) {
        return;
    }
    m_closeRequested = true;
    OnViewEvent("window.close()", "");
}

void VTWebView::OnPageSettings(const VTPageSettings* settings) {
    if (settings == nullptr) {
        return;
    }
    m_pageEvents = settings->Flag(PageFlag::LoadingIndicator);
    OnViewEvent("pagesettings.navmode", settings->navMode.c_str());
    OnViewEvent("page.loading.enabled", BoolText(m_pageEvents));
    OnViewEvent("page.webime.enabled", BoolText(settings->Flag(PageFlag::WebIme)));
}

void VTWebView::OnCursorChange(int type) {
    OnViewEvent("cursor.change", CursorNameFromType(type));
}

void VTWebView::OnNetworkInfoActive(bool active) {
    OnViewEvent("page.netinfo.active", BoolText(active));
}

void VTWebView::OnRedirectURL(const char* url, const char*) {
    SendPageEvent("page.url.redrct", url);
}

bool VTWebView::OnHistoryLoad(const char* url, bool oom) {
    SendPageEvent("page.url.history", url);
    if (oom) {
        OnChangeURLAfterOOM(OrEmpty(url));
    }
    return true;
}

bool VTWebView::OnChangeURL(int, const char* url, bool oom) {
    SendPageEvent("page.url.change", url);
    if (oom) {
        OnChangeURLAfterOOM(OrEmpty(url));
    }
    return true;
}

void VTWebView::OnGetTitle(const char* title) {
    SendPageEvent("page.title.get", title);
}

void VTWebView::OnGetFavicon(const char* favicon) {
    SendPageEvent("page.favicon.get", favicon);
}

void VTWebView::OnLoadingStarted() {
    SendPageEvent("page.loading.started", "");
}

void VTWebView::OnLoadingProgress(double progress) {
    char text[32];
    snprintf(text, sizeof(text), "%3.2f", progress);
    SendPageEvent("page.loading.progress", text);
}

void VTWebView::OnLoadingFinished() {
    SendPageEvent("page.loading.finished", "");
}

void VTWebView::OnLoadingFailed(int code, const char*, const char*) {
    char text[16];
    snprintf(text, sizeof(text), "%d", code);
    SendPageEvent("page.loading.failed", text);
}

void VTWebView::PaintPage(Cairo* context, int x, int y, const VTRect& rect) {
    if (context != nullptr && !rect.IsEmpty()) {
        m_page->PaintTo(context, x, y, rect);
    }
}

void VTWebView::PaintContent(VTSurface* surface, const VTRect& rect) {
    VT_ASSERT(surface != nullptr);
    if (m_page->HasWebView()) {
        std::unique_ptr<Cairo> context = surface->CreateCairo();
        PaintPage(context.get(), 0, 0, rect);
    } else {
        surface->FillRect(rect, 255, 255, 255, 255);
    }
}

void VTWebView::PaintOnTarget(VTSurface* target, VTRegion& region) {
    VT_ASSERT(target != nullptr);
    VTRect bounds = region.GetBounds();
    if (!m_page->HasWebView()) {
        target->FillRect(bounds, 255, 255, 255, 255);
        return;
    }
    const VTRect& origin = GetRect();
    bounds.x -= origin.x;
    bounds.y -= origin.y;
    std::unique_ptr<Cairo> context = target->CreateCairo();
    PaintPage(context.get(), origin.x, origin.y, bounds);
}
