#include "browser/ZPNPageView.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/Log.h"
#include "base/Paths.h"
#include "browser/ZPNHisBookView.h"
#include "browser/ZPNToolbar.h"

VELTO_LOG_MODULE("zpnview");

namespace {

constexpr ZPNView::Style kPageStyle{0xFFFFFFFF, false, true, true};
constexpr const char* kFailedText = "Loading failed";

double ParseDecimal(const std::string& text) {
    char* end = nullptr;
    const double value = strtod(text.c_str(), &end);
    return end != text.c_str() ? value : 0.0;
}

int ParseInteger(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const long value = strtol(text.c_str(), &end, 10);
    return end != text.c_str() && errno == 0 ? static_cast<int>(std::clamp<long>(value, -65535, 65535)) : 0;
}

}  // namespace

ZPNPageView::ZPNPageView(ZPNAppBase* app, VTMainTask* mainTask, VTScreen* screen, DFBInputHandler* input,
                         const VTRect& rect, std::unique_ptr<VTSurface> surface, FixedStatck* fixed,
                         bool raise)
    : ZPNView(app, "pageview", mainTask, screen, input, rect, std::move(surface), kPageStyle),
      m_raise(raise),
      m_fixed(fixed) {
    SetScrollbarVisible(true);
    SetPageEventsEnabled(true);
    SetIMEMethod(app->GetIMEMethod());
    GetPage()->SetOOMHandler(this);
    m_fixed->Append(this);
}

ZPNPageView::~ZPNPageView() {
    if (VTPage* page = GetPage()) {
        page->SetOOMHandler(nullptr);
    }
}

bool ZPNPageView::OpenWebPage(bool home, const std::string& url) {
    if (home) {
        if (!IsContainedName(url)) {
            VLOG_ERR("OpenWebPage refused a home page outside the resources: %s\n", url.c_str());
            return false;
        }
        m_homeUrl = ResourceFileURL(url);
        m_currentUrl = m_homeUrl;
    } else {
        m_currentUrl = url;
    }
    VLOG_OUT("OpenWebPage home[%d],url[%s],uri[%s]\n", home, url.c_str(), m_currentUrl.c_str());
    ClearTitleAndIcon();
    GetPage()->Load(m_currentUrl, true);
    m_pages.Push(m_currentUrl);
    UpdateHistoryStack();
    Raise();
    return true;
}

void ZPNPageView::Raise() {
    if (m_raise) {
        StackViewTop();
    }
}

bool ZPNPageView::Load(const std::string& url, bool home) {
    OpenWebPage(home, url);
    return true;
}

bool ZPNPageView::Reload() {
    ZPNView::Reload();
    Raise();
    return true;
}

void ZPNPageView::ShowContext(const ZPNPageViewCtx* context) {
    if (context == nullptr) {
        return;
    }
    ClearTitleAndIcon();
    m_currentUrl = context->url;
    GetPage()->Load(m_currentUrl, true);
    Raise();
    UpdateHistoryStack();
}

bool ZPNPageView::Backward() {
    ShowContext(m_pages.Back());
    return true;
}

bool ZPNPageView::Forward() {
    ShowContext(m_pages.Forward());
    return true;
}

bool ZPNPageView::RequestQuit() {
    OnHotKeyQuit();
    return true;
}

bool ZPNPageView::ShowHistory() {
    if (ZPNHisBookView* lists = GetApp()->GetHisBookView()) {
        lists->ShowList("history");
    }
    return true;
}

bool ZPNPageView::ShowBookmark() {
    if (ZPNHisBookView* lists = GetApp()->GetHisBookView()) {
        lists->ShowList("bookmark");
    }
    return true;
}

bool ZPNPageView::ShowDialog(ZPNDialogClient* client, int type, std::string title, std::string message) {
    GetApp()->StackShowDialog(client, type, title, message);
    return true;
}

void ZPNPageView::StackViewTop() {
    VLOG_DBG("App[%s]:%s\n", GetViewName().c_str(), __func__);
    m_fixed->SetCurrent(this);
    GetApp()->StackViewTop(m_fixed);
}

void ZPNPageView::OnScriptCloseWindow() {
    // The browser never closes on a page's request: it goes home instead.
    GetPage()->Clear();
    OpenWebPage(false, m_homeUrl);
}

void ZPNPageView::SetMouseRange() {
    ScrollWithin(GetInput(), GetRect());
}

void ZPNPageView::ClearTitleAndIcon() {
    m_title.clear();
    m_icon.clear();
}

void ZPNPageView::UpdateHistoryStack() {
    if (ZPNToolbar* toolbar = GetApp()->GetToolbar()) {
        toolbar->OnHistoryStackChanged(m_pages.CanBack(), m_pages.CanForward());
    }
}

void ZPNPageView::InstallHotKey() {
    ZPNView::InstallHotKey();
    const auto toToolbar = [this] {
        if (ZPNToolbar* toolbar = GetApp()->GetToolbar()) {
            toolbar->StackViewTop();
        }
    };
    const std::pair<const char*, Action> keys[] = {
        {"hotkey.home", toToolbar},
        {"hotkey.menu", toToolbar},
        {"hotkey.stop", [this] { Stop(false); }},
        {"hotkey.reload", [this] { Reload(); }},
        {"hotkey.forward", [this] { Forward(); }},
        {"hotkey.backward", [this] { Backward(); }},
        {"hotkey.bookmark", [this] { GetApp()->StackShowBookmarkDialog(m_title, m_icon, m_currentUrl); }},
        {"hotkey.togglecursor", [this] { SetCursorMode(!IsCursorMode(), !IsCursorMode()); }},
    };
    for (const auto& [name, action] : keys) {
        RegisterConfiguredKey(name, action);
    }
    RegisterPageEvents();
}

void ZPNPageView::RegisterPageEvents() {
    using Handler = void (ZPNPageView::*)(std::string&);
    constexpr std::pair<const char*, Handler> kCommands[] = {
        {"page.loading.started", &ZPNPageView::OnEventLoadingStarted},
        {"page.loading.progress", &ZPNPageView::OnEventLoadingProgress},
        {"page.loading.finished", &ZPNPageView::OnEventLoadingFinished},
        {"page.loading.failed", &ZPNPageView::OnEventLoadingFailed},
        {"page.url.redrct", &ZPNPageView::OnURLRedirect},
        {"page.url.change", &ZPNPageView::OnURLChange},
        {"page.url.history", &ZPNPageView::OnURLHistory},
        {"page.title.get", &ZPNPageView::OnTitle},
        {"page.favicon.get", &ZPNPageView::OnFavicon},
    };
    for (const auto& [name, handler] : kCommands) {
        RegisterEvent(name, [this, handler = handler](std::string& value) { (this->*handler)(value); });
    }
}

void ZPNPageView::OnEventLoadingStarted(std::string&) {
    if (ZPNToolbar* toolbar = GetApp()->GetToolbar()) {
        toolbar->OnLoadingStarted(m_currentUrl);
    }
    m_pages.UpdateLoadingState(ZPNPageViewCtx::kStarted);
    UpdateHistoryStack();
}

void ZPNPageView::OnEventLoadingProgress(std::string& value) {
    if (ZPNToolbar* toolbar = GetApp()->GetToolbar()) {
        toolbar->OnPageLoadingProgress(ParseDecimal(value));
    }
}

void ZPNPageView::OnEventLoadingFinished(std::string& value) {
    if (ZPNToolbar* toolbar = GetApp()->GetToolbar()) {
        toolbar->OnLoadingFinished(200, value);
    }
}

void ZPNPageView::OnEventLoadingFailed(std::string& value) {
    if (ZPNToolbar* toolbar = GetApp()->GetToolbar()) {
        toolbar->OnLoadingFailed(ParseInteger(value), kFailedText);
    }
}

void ZPNPageView::OnURLRedirect(std::string& value) {
    ClearTitleAndIcon();
    m_currentUrl = value;
}

void ZPNPageView::OnURLChange(std::string& value) {
    ClearTitleAndIcon();
    m_currentUrl = value;
    m_pages.Push(value);
    UpdateHistoryStack();
}

void ZPNPageView::OnURLHistory(std::string& value) {
    ClearTitleAndIcon();
    m_currentUrl = value;
}

void ZPNPageView::OnTitle(std::string& value) {
    m_title = value;
    if (ZPNToolbar* toolbar = GetApp()->GetToolbar()) {
        toolbar->OnTitleReady(value);
    }
}

void ZPNPageView::OnFavicon(std::string& value) {
    m_icon = value;
    if (ZPNToolbar* toolbar = GetApp()->GetToolbar()) {
        toolbar->OnFaviconReady(value);
    }
    if (m_currentUrl != m_homeUrl) {
        if (ZPNHisBookView* lists = GetApp()->GetHisBookView()) {
            lists->SaveEntry(true, m_title, m_icon, m_currentUrl);
        }
    }
}
