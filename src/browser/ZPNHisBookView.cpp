#include "browser/ZPNHisBookView.h"

#include <cstring>

#include "base/Log.h"
#include "base/Paths.h"
#include "browser/DialogScript.h"
#include "browser/ZPNPageView.h"
#include "browser/ZPNPluginWrapper.h"
#include "browser/ZPNToolbar.h"

VELTO_LOG_MODULE("zpnview");

namespace {

constexpr ZPNView::Style kListStyle{0x00000000, true, false, false};

}  // namespace

ZPNHisBookView::ZPNHisBookView(ZPNAppBase* app, VTMainTask* mainTask, VTScreen* screen,
                               DFBInputHandler* input, const VTRect& rect, std::unique_ptr<VTSurface> surface)
    : VTPluginFactory("hisbook"),
      ZPNView(app, "hisbook", mainTask, screen, input, rect, std::move(surface), kListStyle),
      m_history(mainTask, "history", HomeFilePath("hist.dat"), ZPNURLStorage::kHistoryCapacity),
      m_bookmarks(mainTask, "bookmark", HomeFilePath("book.dat"), ZPNURLStorage::kBookmarkCapacity) {
    SetPluginFactory(this);
    SetScrollbarVisible(false);
    // A store that cannot be opened says why; the browser goes on without it.
    m_history.Init();
    m_bookmarks.Init();
}

ZPNHisBookView::~ZPNHisBookView() = default;

VJSObject* ZPNHisBookView::ResolveObject(webview_t*, const char* type) {
    VLOG_DBG("ZPNHisBookView::ResolveObject(%s)\n", type != nullptr ? type : "");
    if (type == nullptr) {
        return nullptr;
    }
    if (strcmp(type, "zpn/history") == 0) {
        return std::make_unique<ZPNPluginWrapper>(&m_history).release();
    }
    if (strcmp(type, "zpn/bookmark") == 0) {
        return std::make_unique<ZPNPluginWrapper>(&m_bookmarks).release();
    }
    return nullptr;
}

void ZPNHisBookView::InstallHotKey() {
    ZPNView::InstallHotKey();
    const Action toToolbar = [this] {
        if (ZPNToolbar* toolbar = GetApp()->GetToolbar()) {
            toolbar->StackViewTop();
        }
    };
    RegisterConfiguredKey("hotkey.home", toToolbar);
    RegisterConfiguredKey("hotkey.menu", toToolbar);
    RegisterConfiguredKey("hotkey.back", [this] { StackViewPop(); });
    RegisterConfiguredKey("hotkey.backspace", [this] { StackViewPop(); });
    RegisterCommand("webOpen", [this](std::string& url) { OpenEntry(url); });
    // What BACK does for the remote, for a pointer.
    RegisterCommand("close", [this](std::string&) { StackViewPop(); });
}

void ZPNHisBookView::OpenEntry(std::string& url) {
    if (ZPNPageView* page = GetApp()->GetPageView()) {
        page->OpenWebPage(false, url);
    }
}

void ZPNHisBookView::ShowList(const std::string& kind) {
    const std::string script = DialogScript::Call("init", {kind});
    ExecuteScript(script.c_str());
    StackViewTop();
}

bool ZPNHisBookView::SaveEntry(bool history, const std::string& title, const std::string& icon,
                               const std::string& url) {
    return (history ? m_history : m_bookmarks).SaveEntry(title, icon, url);
}
