#pragma once

/// What the two web application shells share: one application view full-screen over the engine, its page
/// loading, the on-screen keyboard as factory and manager, and the page's out-of-memory handling.
///
/// Main loop thread; commands and hot keys are bound to this object.

#include <memory>
#include <string>

#include "app/DFBApp.h"
#include "web/VTAppView.h"
#include "web/VTIMEBase.h"
#include "web/VTIMEManager.h"
#include "web/VTPageOOMHandlerImpl.h"

class ZPNShell : public DFBApp, public VTIMEFactory, public VTIMEManager, public VTPageOOMHandlerImpl {
public:
    ZPNShell(DFBAppMgr* manager, const std::string& name, const std::string& url, bool flag);
    ~ZPNShell() override;

    void OnSystemOOM(int level) override;
    bool NeedAppMgrStartDefaultApp() override;
    void SetSitePatch(VTSitePatch* patch) override { m_sitePatch = patch; }
    VTAppView* GetAppView() const { return m_appview.get(); }

    VTIMEBase* CreateIME() override;

protected:
    bool OnPreKeyEvent(VTEvent& event) override;
    bool OnScreenEvent(const VTEvent& event) override;
    bool LoadApp() override;
    void StopApp() override;

    /// For log lines: "ZPNWebApp", "ZPNPirelApp".
    virtual const char* ClassName() const = 0;
    /// Between the view's creation and the page's load.
    virtual void RegisterCommands(VTAppView& view) = 0;
    virtual void InstallHotKey() = 0;
    /// Between the hot keys and the page's load.
    virtual void PrepareNavigation() {}
    virtual void TermView();
    void SetWebIME(bool enabled);
    bool IsWebIMEOn() const { return m_webIme; }
    const std::string& GetUrl() const { return m_url; }
    const std::string& GetUserAgent() const { return m_userAgent; }
    void SetUserAgentText(const std::string& agent) { m_userAgent = agent; }
    VTAppView& View();

    // Handlers both shells bind.
    void OnClose(std::string&) { KillSelf(); }
    void OnHistoryBack(std::string&) { View().Backward(); }
    void RequestQuitApp(bool& handled);
    void RequestHistoryBack(bool& handled);
    void RequestHistoryForward(bool& handled);

private:
    bool InitView();
    void LoadPage();

    bool m_flag;
    bool m_webIme = true;
    std::string m_url;
    std::string m_userAgent;
    VTSitePatch* m_sitePatch = nullptr;
    std::unique_ptr<VTAppView> m_appview;
    std::unique_ptr<VTIMEBase> m_imeView;
};
