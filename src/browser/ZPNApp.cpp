#include "browser/ZPNApp.h"

#include <iterator>

#include "app/DFBAppMgr.h"
#include "base/Log.h"
#include "base/Paths.h"
#include "browser/ZPNDialog.h"
#include "browser/ZPNHisBookView.h"
#include "browser/ZPNPageView.h"
#include "browser/ZPNToolbar.h"

VELTO_LOG_MODULE("zpnview");

namespace {

constexpr VTRect kIMERect(0, 500, 1280, 220);
constexpr int kEscapeKey = 0x1B;
constexpr int kExitKey = 0xF062;
constexpr int kHomeKey = 0xF005;
constexpr int kBackKey = 0xF048;
constexpr const char* kListPage = "lan/static/apps/surfdeck/Bookmark.html";
constexpr const char* kDialogPage = "lan/static/apps/surfdeck/dialog.html";
// Less than this shows no page one could read or use: such a layout is refused rather than shown black.
constexpr int32_t kMinViewSide = 16;

}  // namespace

ZPNApp::ZPNApp(DFBAppMgr* manager, const std::string& url, bool flag)
    : DFBApp(manager), VTIMEManager(this, true, false), m_flag(flag), m_url(url) {
    VLOG_OUT("ZPNApp::%s:%s\n", "ZPNApp", m_url.c_str());
}

ZPNApp::~ZPNApp() {
    TermView();
    VLOG_OUT("ZPNApp::%s\n", "~ZPNApp");
}

const ZPNViewConfig* ZPNApp::GetViewConfig(const std::string& name) {
    return m_config.GetViewConfig(name);
}

VTAppView* ZPNApp::GetPageWebView() {
    return m_pageView.get();
}

bool ZPNApp::LoadApp() {
    VLOG_DBG("ZPNApp::%s\n", __func__);
    if (!InitView()) {
        return false;
    }
    InstallHotKey();
    LoadPage();
    return true;
}

bool ZPNApp::ViewRect(const char* name, VTRect& rect) {
    const ZPNViewConfig* config = m_config.GetViewConfig(name);
    if (config == nullptr) {
        VLOG_ERR("ZPNApp::the layout has no view \"%s\"\n", name);
        return false;
    }
    if (config->right <= config->left || config->bottom <= config->top || config->left < 0 ||
        config->top < 0) {
        VLOG_ERR("ZPNApp::the view \"%s\" has no room in the layout\n", name);
        return false;
    }
    // A view beyond the screen would need a surface larger than the screen for pixels nobody sees.
    VTSurface* display = GetScreen() != nullptr ? GetScreen()->GetSurface() : nullptr;
    const VTRect screen =
        display != nullptr ? VTRect(0, 0, display->GetWidth(), display->GetHeight()) : VTRect();
    const VTRect wanted(config->left, config->top, config->right - config->left,
                        config->bottom - config->top);
    if (!VTRect::Intersect(wanted, screen, rect) || rect.w < kMinViewSide || rect.h < kMinViewSide) {
        VLOG_ERR("ZPNApp::the view \"%s\" at [%d,%d,%d,%d] has no room on the %dx%d screen\n", name,
                 config->left, config->top, config->right, config->bottom, screen.w, screen.h);
        return false;
    }
    return true;
}

bool ZPNApp::InitView() {
    VLOG_DBG("ZPNApp::%s\n", __func__);
    GMainTask* task = GetMainTask();
    DFBSurfaceProvider* provider = GetSurfaceProvider();
    if (!m_config.LoadConfig(ResourceFilePath("zpncfg.json"))) {
        VLOG_ERR("ZPNApp::no browser layout in %s\n", ResourceFilePath("zpncfg.json").c_str());
        return false;
    }
    constexpr const char* kNames[] = {"toolbar", "pageview", "hisbook", "dialog"};
    VTRect rects[std::size(kNames)];
    std::unique_ptr<VTSurface> surfaces[std::size(kNames)];
    // All rectangles and surfaces come before any view: a broken layout leaves no half-built browser.
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (!ViewRect(kNames[i], rects[i])) {
            return false;
        }
    }
    for (size_t i = 0; i < std::size(kNames); ++i) {
        surfaces[i] = provider != nullptr ? provider->CreateMemorySurface(rects[i].w, rects[i].h) : nullptr;
        if (!surfaces[i]) {
            VLOG_ERR("ZPNApp::no surface of %dx%d for the view \"%s\"\n", rects[i].w, rects[i].h, kNames[i]);
            return false;
        }
    }
    m_toolbar = std::make_unique<ZPNToolbar>(this, task, GetScreen(), GetInput(), rects[0],
                                             std::move(surfaces[0]), &m_fixedStack);
    m_toolbar->SetSitePatch(m_sitePatch);
    m_pageView = std::make_unique<ZPNPageView>(this, task, GetScreen(), GetInput(), rects[1],
                                               std::move(surfaces[1]), &m_fixedStack, true);
    m_pageView->SetSitePatch(m_sitePatch);
    m_hisBook = std::make_unique<ZPNHisBookView>(this, task, GetScreen(), GetInput(), rects[2],
                                                 std::move(surfaces[2]));
    m_dialog =
        std::make_unique<ZPNDialog>(this, task, GetScreen(), GetInput(), rects[3], std::move(surfaces[3]));
    return true;
}

void ZPNApp::InstallHotKey() {
    VLOG_DBG("ZPNApp::%s\n", __func__);
    m_toolbar->InstallHotKey();
    m_pageView->InstallHotKey();
    m_hisBook->InstallHotKey();
    m_dialog->InstallHotKey();
}

void ZPNApp::LoadPage() {
    VLOG_DBG("ZPNApp::%s\n", __func__);
    const std::string listPage = ResourceFileURL(kListPage);
    const std::string dialogPage = ResourceFileURL(kDialogPage);
    m_fixedStack.SetCurrent(m_toolbar.get());
    m_viewStack.Push(&m_fixedStack);
    m_hisBook->Load(listPage);
    m_hisBook->GetHistory().SetDelegate(m_pageView.get());
    m_hisBook->GetBookmarks().SetDelegate(m_pageView.get());
    m_dialog->Load(dialogPage);
    m_dialog->SetScrollbarVisible(false);
    m_toolbar->GetNavigator().SetDelegate(m_pageView.get());
    m_toolbar->Load(m_url);
    m_toolbar->SetScrollbarVisible(false);
}

void ZPNApp::StopApp() {
    VLOG_DBG("ZPNApp::%s\n", __func__);
    TermView();
}

void ZPNApp::TermView() {
    m_viewStack.Clear();
    m_fixedStack.Forget();
    // Calls the pages queued still find the objects, but no longer the page view.
    if (m_toolbar) {
        m_toolbar->GetNavigator().SetDelegate(nullptr);
    }
    if (m_hisBook) {
        m_hisBook->GetHistory().SetDelegate(nullptr);
        m_hisBook->GetBookmarks().SetDelegate(nullptr);
    }
    m_imeView.reset();
    m_pageView.reset();
    m_toolbar.reset();
    m_hisBook.reset();
    m_dialog.reset();
}

void ZPNApp::QuitApp() {
    VLOG_DBG("ZPNApp::%s\n", __func__);
    KillSelf();
}

void ZPNApp::StackViewTop(StackedView* view) {
    VLOG_DBG("ZPNApp::%s\n", __func__);
    m_viewStack.Push(view);
}

StackedView* ZPNApp::StackViewPop(StackedView* view) {
    VLOG_DBG("ZPNApp::%s\n", __func__);
    StackedView* top = m_viewStack.Top();
    if (top != nullptr && top == view) {
        m_viewStack.Pop();
    }
    return top;
}

void ZPNApp::StackShowExitDialog() {
    VLOG_DBG("ZPNApp::%s\n", __func__);
    if (m_dialog) {
        m_dialog->ShowExitDialog();
    }
}

void ZPNApp::StackShowBookmarkDialog(const std::string& title, const std::string& icon,
                                     const std::string& url) {
    VLOG_DBG("ZPNApp::%s\n", __func__);
    if (m_dialog) {
        m_dialog->ShowBookmarkDialog(title, icon, url);
    }
}

void ZPNApp::StackShowDialog(ZPNDialogClient* client, int type, const std::string& title,
                             const std::string& message) {
    VLOG_DBG("ZPNApp::%s\n", __func__);
    if (m_dialog) {
        m_dialog->PopupGenericDialog(client, type, title, message);
    }
}

void ZPNApp::RequestShutdown(bool& handled) {
    SendCommand("PowerDown", "True");
    handled = true;
}

bool ZPNApp::OnPreKeyEvent(VTEvent& event) {
    StackedView* top = m_viewStack.Top();
    return !m_imeShown && top != nullptr && top->OnPreKeyEvent(event);
}

bool ZPNApp::OnHotKeyEvent(const VTEvent& event) {
    if (DFBApp::OnHotKeyEvent(event)) {
        return true;
    }
    StackedView* top = m_viewStack.Top();
    return top != nullptr && top->OnHotKeyEvent(event);
}

bool ZPNApp::OnScreenEvent(const VTEvent& event) {
    return OnPreKey(event) || DFBApp::OnScreenEvent(event);
}

VTIMEBase* ZPNApp::CreateIME() {
    if (m_imeEnabled && !m_imeView) {
        m_imeView = VTIMEBase::Create(GetMainTask(), GetScreen(), kIMERect,
                                      GetSurfaceProvider()->CreateMemorySurface(kIMERect.w, kIMERect.h),
                                      ResourceFileURL("ime.html"), this);
    }
    return m_imeEnabled ? m_imeView.get() : nullptr;
}

void ZPNApp::OnIMEShown() {
    m_imeShown = true;
    OnIMEChange(true);
}

void ZPNApp::OnIMEHide() {
    // The manager hides the keyboard whenever a page's input goes inactive, shown or not: only a keyboard
    // that was shown changes the keys. The top of the stack takes the focus back, not the view that last
    // had an input.
    if (!m_imeShown) {
        return;
    }
    m_imeShown = false;
    OnIMEChange(false);
}

void ZPNApp::OnIMEChange(bool shown) {
    if (StackedView* top = m_viewStack.Top()) {
        top->OnIMEChanged(shown);
    }
    const KeyHandler ask = [this](bool& handled) {
        StackShowExitDialog();
        handled = true;
    };
    const KeyHandler quit = [this](bool& handled) {
        QuitApp();
        handled = true;
    };
    if (!shown) {
        ClearHotKeys();
        RegisterHotKey(kEscapeKey, ask);
        RegisterHotKey(kExitKey, quit);
        return;
    }
    RegisterHotKey(kEscapeKey, ask);
    RegisterHotKey(kExitKey, quit);
    RegisterHotKey(kHomeKey, [this](bool& handled) {
        HideIME();
        m_fixedStack.SetCurrent(m_toolbar.get());
        StackViewTop(&m_fixedStack);
        handled = true;
    });
    RegisterHotKey(kBackKey, [this](bool& handled) {
        HideIME();
        handled = true;
    });
}
