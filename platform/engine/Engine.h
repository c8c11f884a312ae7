#pragma once

#include <wpe/webkit.h>

#include <map>
#include <memory>
#include <string>

#include "GObjectPtr.h"

class ScriptBridge;
class RequestDiversion;
class VJSObjectFactory;
class VeltoJScriptPatcher;
class WebView;

/// What every view shares: WebKit's context and its processes, the data under VELTO_HOME, the script
/// bridge to the web processes and the process-wide settings of the view API. Made by the first view,
/// kept until the process ends. Main loop only.
class Engine {
public:
    /// Null when WebKit could not be set up; logged once.
    static Engine* Get();
    /// Whether `Get` has been called: the engine is made, or was tried.
    static bool Exists();

    WebKitWebContext* Context() const { return m_context.get(); }
    ScriptBridge& Bridge() const { return *m_bridge; }
    RequestDiversion& Diversion() const { return *m_diversion; }

    /// A view answers for its WebKit page id while it lives.
    void Register(uint64_t pageId, WebView* view);
    void Unregister(uint64_t pageId);
    WebView* FindView(uint64_t pageId) const;

    VJSObjectFactory* DefaultFactory() const { return m_defaultFactory; }
    void SetDefaultFactory(VJSObjectFactory* factory) { m_defaultFactory = factory; }

    void SetNetworkCallback(void* context, int (*callback)(void*));
    void RunNetworkCallback() const;
    bool NetworkEnabled() const { return m_networkEnabled; }
    void SetNetworkEnabled(bool enabled);

    VeltoJScriptPatcher* Patcher() const { return m_patcher; }
    void SetPatcher(VeltoJScriptPatcher* patcher);

    void SetLanguage(const std::string& language);

    /// Ends the process as a crash would: the application can't go on without its page.
    [[noreturn]] static void OnWebProcessGone(const char* why);

private:
    Engine() = default;
    bool Start();
    void SendConfigToExtensions() const;
    static void OnInitializeExtensions(WebKitWebContext* context, Engine* self);

    GObjectPtr<WebKitWebsiteDataManager> m_data;
    GObjectPtr<WebKitWebContext> m_context;
    std::unique_ptr<ScriptBridge> m_bridge;
    std::unique_ptr<RequestDiversion> m_diversion;
    std::map<uint64_t, WebView*> m_views;
    VJSObjectFactory* m_defaultFactory = nullptr;
    VeltoJScriptPatcher* m_patcher = nullptr;
    void* m_networkContext = nullptr;
    int (*m_networkCallback)(void*) = nullptr;
    bool m_networkEnabled = true;
    std::string m_extensionDir;
};
