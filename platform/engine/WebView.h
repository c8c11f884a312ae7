#pragma once

#include <cjson/cJSON.h>
#include <wpe/webkit.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameSink.h"
#include "GObjectPtr.h"
#include "InputRouter.h"
#include "MediaElements.h"
#include "ScriptObjects.h"
#include "TypedDocument.h"
#include "webview.h"

class Engine;

/// One `webview_t`: a WebKit view over a frame sink, its input, its script objects and the callbacks of
/// its owner. Main loop only.
class WebView {
public:
    static std::unique_ptr<WebView> Create(Engine& engine, const webview_callbacks& callbacks, void* user,
                                           int width, int height, uint32_t background);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    void* User() const { return m_user; }
    WebKitWebView* View() const { return m_view.get(); }
    uint64_t PageId() const { return m_pageId; }
    webview_t* Handle() { return reinterpret_cast<webview_t*>(this); }
    InputRouter& Input() { return *m_input; }
    ScriptObjects& Objects() { return *m_objects; }
    const webview_callbacks& Callbacks() const { return m_callbacks; }

    /// Has WebKit launch the view's web process now, before anything is loaded.
    void LaunchProcess();
    void LoadURL(const char* url);
    void Reload();
    bool GoBack();
    bool GoForward();
    bool Execute(const char* script);
    void SetUserAgent(const std::string& agent);
    void SetUserAgentSuffix(const std::string& suffix);
    /// Owned by the view's settings.
    const char* UserAgent();
    void SetBackground(uint32_t argb);
    void SetFactory(VJSObjectFactory* factory) { m_factory = factory; }
    VJSObjectFactory* Factory() const;
    void SetScriptCloseWindow(bool enabled) { m_closeAllowed = enabled; }
    void SetWebSecurity(bool enabled);
    void SetSpatialNavigation(bool enabled);
    void SetActive(bool active);
    void SetUserStyleSheet(const char* path);
    void SetNetworkConnection(const char* type, double value);
    void SetBattery(bool charging, double chargingTime, double dischargingTime, double level);
    void Paint(cairo_t* cr, int x, int y, int width, int height);
    void SendImeCode(int code, const char* text);
    void OnImeFocus(bool focused, int type);
    /// Damage in page pixels: tells the owner to repaint.
    void Damage(int x, int y, int width, int height);

    /// Sends `json` to the bridge script of `frame`; `kind` is "event" or "update".
    void SendToFrame(const char* kind, uint64_t frame, const std::string& json);

    /// Answers one request of the page's bridge script. Outside input.
    std::string HandleBridgeCall(const cJSON* call);

    /// Takes a download that WebKit started for this view: false when it is none of the view's.
    bool TakeDownload(WebKitDownload* download);

private:
    WebView(Engine& engine, const webview_callbacks& callbacks, void* user, int width, int height,
            uint32_t background);
    void Connect();
    std::string OnDocumentStarting(const cJSON* call);
    std::string OnHistoryCall(const cJSON* call, bool main);
    std::string ConfigJson() const;
    void BroadcastConfig();
    void ApplyUserAgent();

    static void OnPageIdChanged(WebKitWebView* view, GParamSpec* spec, WebView* self);
    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, WebView* self);
    static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, const char* uri, GError* error,
                                 WebView* self);
    static gboolean OnTlsFailed(WebKitWebView* view, const char* uri, GTlsCertificate* certificate,
                                GTlsCertificateFlags errors, WebView* self);
    static void OnProgress(WebKitWebView* view, GParamSpec* spec, WebView* self);
    static void OnTitle(WebKitWebView* view, GParamSpec* spec, WebView* self);
    static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, WebView* self);
    static gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, WebView* self);
    static void OnProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                    WebView* self);
    static void OnResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource,
                                      WebKitURIRequest* request, WebView* self);
    static WebKitWebView* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, WebView* self);
    void OnLoadFinished();
    bool DecideNavigation(WebKitNavigationPolicyDecision* decision, bool newWindow);
    /// Shows the cached document for `url` in place of loading it, when the cache storage has one.
    bool LoadCachedDocument(WebKitNavigationAction* action);
    /// Takes the top document's response as a download when WebKit can't show its type as it stands.
    bool DecideResponse(WebKitResponsePolicyDecision* decision);
    void OnTypedDocument(bool ok, std::string body, const std::string& reason);

    Engine& m_engine;
    webview_callbacks m_callbacks;
    void* m_user;
    uint32_t m_background;
    std::unique_ptr<FrameSink> m_frames;
    GObjectPtr<WebKitWebView> m_view;
    GObjectPtr<WebKitInputMethodContext> m_ime;
    std::unique_ptr<InputRouter> m_input;
    std::unique_ptr<ScriptObjects> m_objects;
    std::unique_ptr<MediaElements> m_media;
    uint64_t m_pageId = 0;
    VJSObjectFactory* m_factory = nullptr;

    std::string m_agent;
    std::string m_agentSuffix;
    bool m_closeAllowed = true;
    bool m_spatialNavigation = false;
    std::string m_netType = "ethernet";
    double m_netDownlink = 0;
    bool m_netInfoActive = false;
    bool m_batteryCharging = true;
    double m_batteryChargingTime = 0, m_batteryDischargingTime = 0, m_batteryLevel = -1;

    bool m_apiLoadPending = false;  // the next plain navigation is ours: not reported
    bool m_pageNavigation = false;  // the current document was reached by the page's own action
    std::string m_cachedDocument;   // the URL whose document is on its way in from memory, until it commits
    std::unique_ptr<TypedDocument> m_typedDocument;  // its body on its way, as a download
    // A typed document's load goes on in a load of its own: the owner hears of one.
    bool m_hideLoadFinish = false;
    bool m_hideLoadStart = false;
    bool m_loading = false;
    bool m_loadFailed = false;
    std::string m_title;          // as last told to the owner
    std::string m_documentTitle;  // as the main document told it when its content was parsed
    std::string m_favicon;
    int m_documentWidth = 0, m_documentHeight = 0;
    std::vector<std::string>* m_earlyScripts = nullptr;  // set while the owner runs before_first_script
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
