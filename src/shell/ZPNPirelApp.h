#pragma once

/// The shell of the app store: the view, its page, four hot keys, two page commands and the page's
/// out-of-memory handling; no navigation modes, loading indicator or application changes.

#include "shell/ZPNShell.h"

class ZPNPirelApp : public ZPNShell {
public:
    ZPNPirelApp(DFBAppMgr* manager, const std::string& name, const std::string& url, bool flag);
    ~ZPNPirelApp() override;

    bool NeedShowIME(VTWebView*) override { return false; }
    void OnEnableWebIME(std::string& value) { SetWebIME(value == "true"); }

protected:
    const char* ClassName() const override { return "ZPNPirelApp"; }
    void RegisterCommands(VTAppView& view) override;
    void InstallHotKey() override;

private:
    void RequestShutdown(bool& handled);
    void RequestReload(bool& handled);
};
