#pragma once

/// A web application in its plainest form: one full-screen application view on the page of its URL. The
/// page reaches the application manager through the view's commands; EXIT, "close" and "window.close()"
/// end the application.
///
/// Main loop thread.

#include <memory>
#include <string>

#include "app/DFBApp.h"
#include "web/VTAppView.h"

class VeltoPageApp : public DFBApp {
public:
    /// `exclusive`: the process ends with this application instead of starting it again.
    VeltoPageApp(DFBAppMgr* manager, const std::string& name, const std::string& url, bool exclusive);
    ~VeltoPageApp() override;

    bool NeedAppMgrStartDefaultApp() override { return !m_exclusive; }
    void SetSitePatch(VTSitePatch* patch) override;

protected:
    bool LoadApp() override;
    void StopApp() override;

private:
    void RegisterCommands();

    std::string m_name;
    std::string m_url;
    bool m_exclusive;
    VTSitePatch* m_sitePatch = nullptr;
    std::unique_ptr<VTAppView> m_view;
};
