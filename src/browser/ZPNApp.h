#pragma once

/// The built-in web browser, the application of the type "zpn": a toolbar over the page view, the history
/// and bookmark overlay and the dialog, each a web view of its own over a local page, with a stack that
/// decides which of them takes the keys, and the on-screen keyboard for all of them.
///
/// Main loop thread.

#include <memory>
#include <string>

#include "app/DFBApp.h"
#include "browser/FixedStatck.h"
#include "browser/ViewStack.h"
#include "browser/ZPNAppBase.h"
#include "web/VTIMEBase.h"
#include "web/VTIMEManager.h"
#include "web/ZPNConfig.h"

class ZPNDialog;
class ZPNHisBookView;
class ZPNPageView;
class ZPNToolbar;
class VTAppView;

class ZPNApp : public ZPNAppBase, public DFBApp, public VTIMEFactory, public VTIMEManager {
public:
    /// `url` is the toolbar's page. With `flag` set the manager does not start the browser again once it
    /// has ended.
    ZPNApp(DFBAppMgr* manager, const std::string& url, bool flag);
    ~ZPNApp() override;

    ZPNToolbar* GetToolbar() override { return m_toolbar.get(); }
    ZPNPageView* GetPageView() override { return m_pageView.get(); }
    ZPNHisBookView* GetHisBookView() override { return m_hisBook.get(); }
    VTIMEMethod* GetIMEMethod() override { return this; }
    const ZPNViewConfig* GetViewConfig(const std::string& name) override;
    void QuitApp() override;
    void StackViewTop(StackedView* view) override;
    StackedView* StackViewPop(StackedView* view) override;
    void StackShowExitDialog() override;
    void StackShowBookmarkDialog(const std::string& title, const std::string& icon,
                                 const std::string& url) override;
    void StackShowDialog(ZPNDialogClient* client, int type, const std::string& title,
                         const std::string& message) override;

    /// Null without a page view.
    VTAppView* GetPageWebView();
    void SetSitePatch(VTSitePatch* patch) override { m_sitePatch = patch; }
    bool NeedAppMgrStartDefaultApp() override { return !m_flag; }
    /// Offered to the configuration's keys, bound to none by default.
    void RequestShutdown(bool& handled);

    VTIMEBase* CreateIME() override;
    void OnIMEShown() override;
    void OnIMEHide() override;

protected:
    bool LoadApp() override;
    void StopApp() override;
    bool OnPreKeyEvent(VTEvent& event) override;
    bool OnHotKeyEvent(const VTEvent& event) override;
    bool OnScreenEvent(const VTEvent& event) override;

private:
    bool InitView();
    void InstallHotKey();
    void LoadPage();
    void TermView();
    /// The rectangle of the view's layout entry; false, and says why, when it has none.
    bool ViewRect(const char* name, VTRect& rect);
    void OnIMEChange(bool shown);

    bool m_flag;
    bool m_imeEnabled = true;
    bool m_imeShown = false;
    std::string m_url;
    VTSitePatch* m_sitePatch = nullptr;  // not owned
    std::unique_ptr<VTIMEBase> m_imeView;
    std::unique_ptr<ZPNDialog> m_dialog;
    std::unique_ptr<ZPNToolbar> m_toolbar;
    std::unique_ptr<ZPNPageView> m_pageView;
    std::unique_ptr<ZPNHisBookView> m_hisBook;
    ViewStack m_viewStack;
    FixedStatck m_fixedStack;
    ZPNConfig m_config;
};
