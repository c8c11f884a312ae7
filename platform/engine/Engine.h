#pragma once

#include <wpe/webkit.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "GObjectPtr.h"

class ScriptBridge;
class RequestDiversion;
class VJSObjectFactory;
class VeltoJScriptPatcher;
class WebView;

/// What every view shares: WebKit's context and its processes, the data under VELTO_HOME, the script
/// bridge to the web processes. Made by the first view, or when the default script-object factory is
/// installed, and kept until the process ends. The other process-wide settings of the view API are kept
/// without it, so that setting them starts no WebKit. Main loop only.
class Engine {
public:
    /// Starts the engine on first use; null when WebKit could not be set up, logged once.
    static Engine* Get();
    /// The engine when a view has started it, else null.
    static Engine* Existing();

    WebKitWebContext* Context() const { return m_context.get(); }
    /// Has WebKit start a web process now, for the first view to take, so that it comes up while the
    /// application still sets up its display. Does nothing once a view exists or one was started. Let go
    /// when no view has come for it within a few seconds: the application shows no page (a native one).
    void StartWebProcessAhead();
    /// The view that holds the web process started ahead, for a new view to share; null once taken or
    /// when none was started.
    std::unique_ptr<WebView> TakeViewAhead();
    void DropViewAhead();
    void ClearWebsiteData();
    ScriptBridge& Bridge() const { return *m_bridge; }
    RequestDiversion& Diversion() const { return *m_diversion; }

    /// A view answers for its WebKit page id while it lives.
    void Register(uint64_t pageId, WebView* view);
    void Unregister(uint64_t pageId);
    WebView* FindView(uint64_t pageId) const;
    /// Whether a view answered for the page once and no longer does: its calls need wait for nothing.
    bool PageEnded(uint64_t pageId) const { return m_endedPages.count(pageId) != 0; }

    static VJSObjectFactory* DefaultFactory();
    static void SetDefaultFactory(VJSObjectFactory* factory);

    static void SetNetworkCallback(void* context, int (*callback)(void*));
    static void RunNetworkCallback();
    static bool NetworkEnabled();
    static void SetNetworkEnabled(bool enabled);

    static VeltoJScriptPatcher* Patcher();
    static void SetPatcher(VeltoJScriptPatcher* patcher);
    /// Whether a cache storage is installed, which the web processes must ask about each request.
    static void SetCacheInstalled(bool installed);
    /// Whether any request may be answered by the engine itself.
    static bool Diverting();

    static void SetLanguage(const std::string& language);

    /// Ends the process as a crash would: the application can't go on without its page.
    [[noreturn]] static void OnWebProcessGone(const char* why);

private:
    Engine() = default;
    bool Start();
    void ApplyLanguage() const;
    void SendConfigToExtensions() const;
    static void OnInitializeExtensions(WebKitWebContext* context, Engine* self);
    static void OnDownloadStarted(WebKitWebContext* context, WebKitDownload* download, Engine* self);

    GObjectPtr<WebKitWebsiteDataManager> m_data;
    GObjectPtr<WebKitWebContext> m_context;
    std::unique_ptr<ScriptBridge> m_bridge;
    std::unique_ptr<RequestDiversion> m_diversion;
    std::map<uint64_t, WebView*> m_views;
    std::set<uint64_t> m_endedPages;
    std::string m_extensionDir;
    std::unique_ptr<WebView> m_viewAhead;
    guint m_aheadTimeout = 0;
    bool m_viewMade = false;
};
