#pragma once

/// The system's handle on one page of the web engine: it creates and destroys the engine view, applies the
/// application's settings for each URL before it loads, paints the view, forwards input and relays every
/// engine notification to one observer.
///
/// Main loop thread only; the engine calls back on it. The key mapper, plug-in factory, observer, site
/// patch and out-of-memory handler are borrowed and outlive the page.

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "display/VTEvent.h"
#include "display/VTSurface.h"
#include "drm/DrmContext.h"
#include "web/VTPageKeyMapper.h"
#include "web/VTPageOOMHandler.h"
#include "web/VTPageObserver.h"
#include "web/VTPluginFactory.h"
#include "web/VTSitePatch.h"
#include "webview.h"

class VTPage : public EventTarget {
public:
    VTPage(const std::string& name, VTPageObserver* observer, int width, int height, uint32_t background);
    ~VTPage() override;
    VTPage(const VTPage&) = delete;
    VTPage& operator=(const VTPage&) = delete;

    /// Keys through the key mapper, wheel and pointer events as they are; false without an engine view.
    bool OnEvent(const VTEvent& event) override;
    /// Creates the engine view on first use; `remember` makes `url` the home URL.
    virtual void Load(const std::string& url, bool remember);
    /// Runs a script file in the page (N bytes and a NUL).
    virtual void LoadUserJS(const std::string& path);
    virtual void ChangeURLAfterOOM(const std::string& url);
    virtual void MarkOOM(bool oom);
    virtual void Reload();
    virtual void SetInputActive(bool active);
    /// `destroy` also ends the engine view; the next `Load` makes a new one.
    virtual void Stop(bool destroy);
    /// Ends the engine view.
    virtual void Clear();
    virtual void Backward();
    virtual void Forward();
    /// Draws `rect` (page coordinates) with the page's origin at (x, y) of the context.
    virtual void PaintTo(Cairo* cairo, int x, int y, const VTRect& rect);
    /// The application's key map and history-back key; true when the key was used up.
    virtual bool HandleKeyHooks(VTEvent& event);
    virtual void ExecuteScript(const char* script);
    /// Applied instead of the settings' user agent from the next load on.
    virtual void SetUserAgent(const std::string& agent);
    virtual void SetScrollbarVisible(bool visible);
    virtual void SetScriptCloseWindowEnabled(bool enabled);
    virtual void UpateNetworkStatus(const char* type, double value);
    virtual void SetSpatnavMode(bool enabled);
    virtual void SendIMEKey(int key);
    virtual void SendIMEText(const std::string& text);
    virtual void SetIframeOptions(bool first, bool second);
    virtual void UpdateBatteryStatus(bool present, bool charging, double level);
    /// Every load and every accepted navigation passes here: applies the settings for `url`.
    virtual void OnWillLoadURL(const std::string& url);
    virtual void OnDidLoadURL() {}

    // The engine's notifications.
    virtual void OnGetTitle(const char* title);
    virtual void OnGetFavicon(const char* favicon);
    virtual void OnPageUpdate(const VTRect& rect);
    virtual void OnDocumentResize(int width, int height);
    virtual void OnConsoleMessage(const char* message);
    virtual void OnPlatformMessage(const char* name, const char* value);
    virtual void OnJavascriptAlert(const char* message);
    virtual bool OnJavascriptConfirm(const char* message);
    virtual bool OnJavascriptPrompt(const char* message, const char* defaultText, int extra);
    virtual bool OnHistoryLoad(const char* url);
    virtual bool OnChangeURL(int kind, const char* url);
    virtual bool OnRedirectURL(const char* url);
    virtual void OnIMEActive(bool active, int type, bool flag);
    virtual void OnBeforeFirstScript(bool flag);
    virtual void OnScriptCloseWindow();
    virtual void OnScriptHistoryAction(int steps, bool ok, bool flag);
    virtual void OnCursorChange(int type);
    virtual void OnLoadingStarted();
    virtual void OnLoadingProgress(double progress);
    virtual void OnLoadingFinished();
    virtual void OnLoadingFailed(int code, const char* first, const char* second);
    virtual void OnNetworkInfoActive(bool active);

    /// Null installs the default mapper.
    void SetKeyMapper(VTPageKeyMapper* mapper);
    void SetSitePatch(VTSitePatch* patch);
    void SetOOMHandler(VTPageOOMHandler* handler);
    /// Takes effect when the next engine view is made.
    void SetPluginFactory(VTPluginFactory* factory);

    const std::string& GetName() const { return m_name; }
    VTPageObserver* GetObserver() const { return m_observer; }
    VTSitePatch* GetSitePatch() const { return m_sitePatch; }
    bool HasWebView() const { return m_view != nullptr; }
    bool IsOOM() const { return m_oom; }
    const std::string& GetCurrentURL() const { return m_currentUrl; }
    const std::string& GetHomeURL() const { return m_homeUrl; }
    const VTPageSettings* GetPageSettings() const { return m_settings; }
    DrmContext* GetDrmContext() const { return m_drm.get(); }
    webview_t* GetWebView() const { return m_view.get(); }

protected:
    void DoLoadURL(const std::string& url);

private:
    static const webview_callbacks kCallbacks;

    void OnBeforeCreateWebView(const std::string& url);
    void FindSettings(const std::string& url);
    void DestroyView();
    bool FollowNavigation(const char* url, const char* what, const char* oomLine,
                          const std::function<bool(bool)>& tell);
    void DoRemapKey(VTEvent& event);
    bool DoCheckHotKey(const VTEvent& event);
    void SendKey(const webview_key_input_t& record);
    void ReleaseHeldKeys();

    // A key pressed before the engine view shows its first document would reach the empty document the
    // view starts with and be lost: it waits here until the page has painted after its first load started,
    // or that load has ended.
    struct HeldKey {
        webview_key_input_t record;
        std::string text;
    };
    std::deque<HeldKey> m_heldKeys;
    // A script run then would reach that empty document as well, and miss the functions of the page's own
    // that it calls: it waits alike, and runs before the held keys.
    std::deque<std::string> m_heldScripts;
    bool m_documentLoaded = false;  // the engine view shows a document of its own
    bool m_loadStarted = false;     // the engine view's first load has started

    int32_t m_keyUps = 0;  // key-ups counted by the memory-collection rule
    struct WebViewDestroy {
        void operator()(webview_t* view) const { webview_destroy(view); }
    };
    std::unique_ptr<webview_t, WebViewDestroy> m_view;  // the engine's view, from the first load on
    bool m_oom = false;
    bool m_homeOnClose = false;  // the settings' "fh", taken at the end of the last load
    int m_width;
    int m_height;
    uint32_t m_background;  // 0xAARRGGBB
    VTPageKeyMapper* m_keyMapper;
    VTPluginFactory* m_pluginFactory = nullptr;
    VTPageObserver* m_observer;
    VTSitePatch* m_sitePatch = nullptr;
    VTPageOOMHandler* m_oomHandler = nullptr;
    const VTPageSettings* m_settings = nullptr;  // for the URL last prepared; owned by the site patch
    std::string m_name;
    std::string m_userAgent;  // overrides the settings' when set
    std::string m_homeUrl;
    std::string m_currentUrl;
    std::unique_ptr<DrmContext> m_drm;
};
