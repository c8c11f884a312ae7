#pragma once

/// The browser's navigation bar. Its page is the browser's start URL; it is given the navigator and status
/// objects, hears what the page view does and shows the prompt of whichever view has the keys.
///
/// Main loop thread.

#include "browser/FixedStatck.h"
#include "browser/ZPNPromptInfo.h"
#include "browser/ZPNStatusPlugin.h"
#include "browser/ZPNToolbarPlugin.h"
#include "browser/ZPNView.h"
#include "web/VTPluginFactory.h"

class ZPNToolbar : public VTPluginFactory, public ZPNPromptInfo, public ZPNView {
public:
    ZPNToolbar(ZPNAppBase* app, VTMainTask* mainTask, VTScreen* screen, DFBInputHandler* input,
               const VTRect& rect, std::unique_ptr<VTSurface> surface, FixedStatck* fixed);
    ~ZPNToolbar() override;

    /// A new wrapper, owned by the engine, or null for a type of no browser object.
    VJSObject* ResolveObject(webview_t* view, const char* type) override;
    void StackViewTop() override;
    void StackViewPop() override {}
    void InstallHotKey() override;
    void OnPromptChanged(std::string text) override;

    // What the page view reports. Progress keeps a name of its own: under the shared one it would take the
    // place of the progress of the toolbar's own page.
    void OnLoadingStarted(const std::string& url);
    void OnPageLoadingProgress(double value) { m_status.OnLoadingProgress(value); }
    void OnLoadingFinished(int code, const std::string& text) { m_status.OnLoadingFinished(code, text); }
    void OnLoadingFailed(int code, const std::string& text) { m_status.OnLoadingFailed(code, text); }
    void OnLoadingAborted(const std::string& text) { m_status.OnLoadingAborted(text); }
    void OnTitleReady(const std::string& title) { m_navigator.OnTitleReady(title); }
    void OnFaviconReady(const std::string& icon) { m_navigator.OnFaviconReady(icon); }
    void OnHistoryStackChanged(bool canBack, bool canForward) {
        m_navigator.OnHistoryStackChanged(canBack, canForward);
    }

    ZPNToolbarPlugin& GetNavigator() { return m_navigator; }

    // The toolbar's own page.
    using ZPNView::OnLoadingFailed;
    using ZPNView::OnLoadingStarted;
    void OnLoadingFinished() override;

private:
    FixedStatck* m_fixed;  // not owned
    std::string m_prompt;  // the last one shown
    ZPNToolbarPlugin m_navigator;
    ZPNStatusPlugin m_status;
};
