#pragma once

/// The view that shows the pages the user browses. It keeps its own back and forward list, tells the
/// toolbar what the page does, records visited pages in the history, carries out the navigator's requests,
/// scrolls when the pointer is pushed against the top or bottom edge, and parks the page while memory is
/// short.
///
/// Main loop thread.

#include "browser/FixedStatck.h"
#include "browser/PageCtxList.h"
#include "browser/ZPNPluginDelegate.h"
#include "browser/ZPNView.h"
#include "web/VTEdgeScroller.h"
#include "web/VTPageOOMHandlerImpl.h"

class ZPNPageView : public ZPNView,
                    public ZPNPluginDelegate,
                    public VTPageOOMHandlerImpl,
                    public VTEdgeScroller {
public:
    /// `raise`: the page view takes the keys after each navigation request.
    ZPNPageView(ZPNAppBase* app, VTMainTask* mainTask, VTScreen* screen, DFBInputHandler* input,
                const VTRect& rect, std::unique_ptr<VTSurface> surface, FixedStatck* fixed, bool raise);
    ~ZPNPageView() override;

    void InstallHotKey() override;
    void StackViewTop() override;
    void StackViewPop() override {}
    void SetMouseRange() override;

    /// `home`: `url` names a resource inside the resource directory; any other name is refused.
    bool OpenWebPage(bool home, const std::string& url);

    bool Load(const std::string& url, bool home) override;
    bool Reload() override;
    bool Forward() override;
    bool Backward() override;
    bool RequestQuit() override;
    bool ShowHistory() override;
    bool ShowBookmark() override;
    bool ShowDialog(ZPNDialogClient* client, int type, std::string title, std::string message) override;

    void OnScriptCloseWindow() override;

    const std::string& GetCurrentURL() const { return m_currentUrl; }
    const std::string& GetHomeURL() const { return m_homeUrl; }

private:
    void RegisterPageEvents();
    void ShowContext(const ZPNPageViewCtx* context);
    void UpdateHistoryStack();
    void ClearTitleAndIcon();
    void Raise();

    // Page events.
    void OnEventLoadingStarted(std::string& value);
    void OnEventLoadingProgress(std::string& value);
    void OnEventLoadingFinished(std::string& value);
    void OnEventLoadingFailed(std::string& value);
    void OnURLRedirect(std::string& value);
    void OnURLChange(std::string& value);
    void OnURLHistory(std::string& value);
    void OnTitle(std::string& value);
    void OnFavicon(std::string& value);

    bool m_raise;
    FixedStatck* m_fixed;  // not owned
    std::string m_icon;
    std::string m_title;
    std::string m_currentUrl;
    std::string m_homeUrl;
    PageCtxList m_pages;
};
