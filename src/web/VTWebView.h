#pragma once

/// A window that shows one page: it owns the page, is its observer and event target, paints it, and turns
/// its events into named view events, which leave through `OnViewEvent`. What the page's own script sends
/// leaves through `OnPlatformMessage`, apart from them, so that a page can't pass for its engine.
///
/// Main loop thread.

#include <memory>
#include <string>

#include "base/WeakPtr.h"
#include "display/VTWindow.h"
#include "web/VTPage.h"

class VTWebView : public VTWindow, public VTPageObserver {
public:
    VTWebView(const std::string& name, VTScreen* screen, const VTRect& rect,
              std::unique_ptr<VTSurface> surface, uint32_t background, int stackClass);
    ~VTWebView() override;

    VTPage* GetPage() const { return m_page.get(); }
    void SetPageEventsEnabled(bool enabled) { m_pageEvents = enabled; }
    void SetWebIMEEnabled(bool enabled) { m_webIme = enabled; }
    /// The same flag, under the name the applications use: while set, a text input may use the IME.
    void SetAcceptsIME(bool accepts) { SetWebIMEEnabled(accepts); }
    /// How those who keep a view without owning it hold it.
    WeakPtr<VTWebView> GetWebViewWeakPtr() { return m_weakFactory.GetWeakPtr(); }

    virtual void SetSitePatch(VTSitePatch* patch);
    /// Text fields may use the web input method.
    virtual bool AcceptsIMEType(int type);
    virtual void SendIMEKey(int key);
    virtual void SendIMEText(const std::string& text);
    /// A URL the page couldn't follow while it was marked out of memory.
    virtual void OnChangeURLAfterOOM(const char* url) {}
    /// An event of the page that the view made up from the engine's report, never from page script. A view
    /// that tells the two apart overrides it; by default it leaves like a platform message.
    virtual void OnViewEvent(const char* name, const char* value) { OnPlatformMessage(name, value); }

    /// Loads `url` as the page's home URL.
    void Load(const std::string& url);
    /// The same as `Load`.
    void LoadURL(const std::string& url) { Load(url); }
    void SetPluginFactory(VTPluginFactory* factory);
    void SetScrollbarVisible(bool visible);
    void SetScriptCloseWindowEnabled(bool enabled);
    void ExecuteScript(const char* script);
    void UpdateNetworkStatus(const char* type, double value);
    /// The same as `UpdateNetworkStatus`, under the page's spelling.
    void UpateNetworkStatus(const char* type, double value) { UpdateNetworkStatus(type, value); }
    void UpdateBatteryStatus(bool present, bool charging, double level);
    void SetIframeOptions(bool first, bool second);
    void SetUserAgent(const std::string& agent);
    void SetSpatnavMode(bool enabled);
    void MarkOOM(bool oom);
    void Reload();
    void Stop(bool destroy);
    void Backward();
    void Forward();

    // The page's events.
    void OnBeforeFirstScript(bool flag) override;
    void OnBeforeFirstScript(bool flag, const std::string& scriptPath) override;
    void OnPageUpdated(VTPage* page, const VTRect& rect) override;
    void OnScriptCloseWindow() override;
    void OnPageSettings(const VTPageSettings* settings) override;
    void OnCursorChange(int type) override;
    void OnRedirectURL(const char* url, const char* current) override;
    bool OnHistoryLoad(const char* url, bool oom) override;
    bool OnChangeURL(int kind, const char* url, bool oom) override;
    void OnGetTitle(const char* title) override;
    void OnGetFavicon(const char* favicon) override;
    void OnLoadingStarted() override;
    void OnLoadingProgress(double progress) override;
    void OnLoadingFinished() override;
    void OnLoadingFailed(int code, const char* first, const char* second) override;
    void OnNetworkInfoActive(bool active) override;

protected:
    void PaintContent(VTSurface* surface, const VTRect& rect) override;
    void PaintOnTarget(VTSurface* target, VTRegion& region) override;

private:
    void PaintPage(Cairo* context, int x, int y, const VTRect& rect);
    void SendPageEvent(const char* name, const char* value);
    void LoadVirtualKeys();

    bool m_closeRequested = false;  // "window.close()" goes out once
    bool m_pageEvents = false;
    bool m_webIme = false;
    std::unique_ptr<VTPage> m_page;
    WeakPtrFactory<VTWebView> m_weakFactory{this};
};
