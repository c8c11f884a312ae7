#pragma once

/// The shell of the "home", "web" and "sto" applications: page commands, hot keys on EXIT and the function
/// keys, the two navigation modes (the pointer moved by the cursor keys, or spatial navigation), the loading
/// indicator, network information for the page and scrolling by pushing the pointer against an edge.

#include "shell/ZPNShell.h"
#include "web/VTEdgeScroller.h"
#include "web/VTLoadingStatus.h"

class ZPNWebApp : public ZPNShell, public VTEdgeScroller {
public:
    ZPNWebApp(DFBAppMgr* manager, const std::string& name, const std::string& url, bool flag);
    ~ZPNWebApp() override;

    virtual void SetUserAgent(const std::string& agent) { SetUserAgentText(agent); }
    virtual void OnChangingNavigationMode(std::string& mode);
    bool NeedShowIME(VTWebView* view) override;
    void OnIMEShown() override;
    void OnIMEHide() override;
    virtual void HandleNetworkInfoActive(bool active);

protected:
    const char* ClassName() const override { return "ZPNWebApp"; }
    void RegisterCommands(VTAppView& view) override;
    void InstallHotKey() override;
    void PrepareNavigation() override { EnableCursor(false); }
    void TermView() override;

private:
    void EnableCursor(bool enable);
    void OnSetMouseRange();
    void OnNetworkChanged(bool connected);
    void EndLoadingStatus();

    // Page commands.
    void OnPageSettingsNavMode(std::string& mode);
    void OnPageLoadingStarted(std::string&);
    void OnPageLoadingFinished(std::string&) { EndLoadingStatus(); }
    void OnPageLoadingFailed(std::string&) { EndLoadingStatus(); }
    void OnPageLoadingEnabled(std::string& value);
    void OnEnableWebIME(std::string& value);
    void OnLoadWebApp(std::string& url);
    void OnLoadLocalApp(std::string& app);
    void OnCursorChanged(std::string& name);
    void OnNetworkInfoActive(std::string& value);
    // Commands that the manager carries out: each logs its own name and sends its command with the value.
    void OnLoadNativeApp(std::string& value);
    void OnLoadNativeWidget(std::string& value);
    void OnLoadSurfDeck(std::string& value);
    void OnFocusChanged(std::string& value);
    void ForwardCommand(const char* operation, const char* command, std::string& value);

    // Hot keys.
    void RequestShutdown(bool& handled);
    void RequestReload(bool& handled);
    void OnShowCursor(bool& handled);
    void OnHideCursor(bool& handled);

    std::string m_navMode;
    std::unique_ptr<VTLoadingStatus> m_loading;
    WeakPtrFactory<ZPNWebApp> m_weakFactory{this};
};
