#include "Engine.h"

#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>
#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/wpe.h>

#include <algorithm>
#include <string>
#include <utility>

#include "EngineLog.h"
#include "RequestDiversion.h"
#include "ScriptBridge.h"
#include "VeltoJScriptPatcher.h"
#include "WebView.h"
#include "webview.h"

namespace {

constexpr char kBackendLibrary[] = "libWPEBackend-fdo-1.0.so.1";
constexpr char kExtensionModule[] = "libVeltoExtension.so";
// Software rendering spreads each frame over every core unless told otherwise. Each thread more draws a
// frame sooner but spends more CPU time on it; past four, a page's start gains nothing more.
constexpr long kMostRenderThreads = 4;
// An application that shows a page makes its first view within a second of its start.
constexpr guint kViewAheadSeconds = 5;

std::string HomeDirectory() {
    const char* home = getenv("VELTO_HOME");
    return home != nullptr && home[0] != '\0' ? home : ".";
}

// The extension lies in a folder of its own beside this library, so that WebKit loads nothing else.
std::string ExtensionDirectory() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&webview_create), &info) == 0 || info.dli_fname == nullptr) {
        return "";
    }
    char* dir = g_path_get_dirname(info.dli_fname);
    std::string out = std::string(dir) + "/velto";
    g_free(dir);
    return out;
}

// What the view API sets for every view, kept whether or not a view has started the engine yet.
struct Settings {
    VJSObjectFactory* defaultFactory = nullptr;
    VeltoJScriptPatcher* patcher = nullptr;
    void* networkContext = nullptr;
    int (*networkCallback)(void*) = nullptr;
    bool networkEnabled = true;
    bool cacheInstalled = false;
    std::string language;
};

Settings& Kept() {
    static Settings settings;
    return settings;
}

Engine* g_started = nullptr;

}  // namespace

Engine* Engine::Existing() {
    return g_started;
}

Engine* Engine::Get() {
    // Kept until the process ends: WebKit's processes outlive any one view.
    static Engine* engine = [] {
        std::unique_ptr<Engine> created(new Engine());
        g_started = created->Start() ? created.release() : nullptr;
        return g_started;
    }();
    return engine;
}

bool Engine::Start() {
    const long threads = std::clamp(sysconf(_SC_NPROCESSORS_ONLN), 1L, kMostRenderThreads);
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
    if (!wpe_loader_init(kBackendLibrary) || !wpe_fdo_initialize_shm()) {
        VELTO_ENGINE_ERR("Engine: cannot load %s", kBackendLibrary);
        return false;
    }
    m_extensionDir = ExtensionDirectory();
    m_bridge = ScriptBridge::Create(*this);
    if (m_extensionDir.empty() || !m_bridge) {
        VELTO_ENGINE_ERR("Engine: no script bridge, extension folder '%s'", m_extensionDir.c_str());
        return false;
    }
    // Without it pages still show, but nothing of theirs reaches the application: say so at once.
    std::string extension = m_extensionDir + "/" + kExtensionModule;
    if (!g_file_test(extension.c_str(), G_FILE_TEST_IS_REGULAR)) {
        VELTO_ENGINE_ERR("Engine: the web extension %s is missing", extension.c_str());
    }
    std::string home = HomeDirectory();
    g_mkdir_with_parents(home.c_str(), 0700);
    std::string data = home + "/data", cache = home + "/cache", local = home + "/local",
                appCache = home + "/AppCache", cookies = home + "/cookies.dat";
    m_data.reset(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), "local-storage-directory",
        local.c_str(), "offline-application-cache-directory", appCache.c_str(), nullptr));
    webkit_website_data_manager_set_tls_errors_policy(m_data.get(), WEBKIT_TLS_ERRORS_POLICY_FAIL);
    WebKitCookieManager* cookieManager = webkit_website_data_manager_get_cookie_manager(m_data.get());
    webkit_cookie_manager_set_persistent_storage(cookieManager, cookies.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    webkit_cookie_manager_set_accept_policy(cookieManager, WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);

    m_context.reset(webkit_web_context_new_with_website_data_manager(m_data.get()));
    // A browser's cache model keeps ended pages' web processes around for reuse: not on a television.
    webkit_web_context_set_cache_model(m_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    webkit_web_context_set_web_extensions_directory(m_context.get(), m_extensionDir.c_str());
    g_signal_connect(m_context.get(), "initialize-web-extensions", G_CALLBACK(OnInitializeExtensions), this);
    g_signal_connect(m_context.get(), "download-started", G_CALLBACK(OnDownloadStarted), this);
    m_diversion = std::make_unique<RequestDiversion>(*this);
    ApplyLanguage();
    VELTO_ENGINE_INF("Engine: started, data under %s", home.c_str());
    return true;
}

// A TV keeps no downloads: the only ones are the documents that a view asked to read itself.
void Engine::OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, Engine* self) {
    WebKitWebView* owner = webkit_download_get_web_view(download);
    WebView* view = owner != nullptr ? self->FindView(webkit_web_view_get_page_id(owner)) : nullptr;
    if (view == nullptr || !view->TakeDownload(download)) {
        VELTO_ENGINE_INF("Engine: refused the download of %s",
                         webkit_uri_request_get_uri(webkit_download_get_request(download)));
        webkit_download_cancel(download);
    }
}

void Engine::OnInitializeExtensions(WebKitWebContext* context, Engine* self) {
    webkit_web_context_set_web_extensions_initialization_user_data(
        context, g_variant_new("(sbb)", self->m_bridge->Path().c_str(), Kept().networkEnabled, Diverting()));
}

void Engine::SendConfigToExtensions() const {
    webkit_web_context_send_message_to_all_extensions(
        m_context.get(),
        webkit_user_message_new("config", g_variant_new("(bb)", Kept().networkEnabled, Diverting())));
}

void Engine::StartWebProcessAhead() {
    if (m_viewMade) {
        return;
    }
    m_viewAhead = WebView::Create(*this, webview_callbacks{}, nullptr, 1, 1, 0);
    if (!m_viewAhead) {
        return;
    }
    m_viewAhead->LaunchProcess();
    m_aheadTimeout = g_timeout_add_seconds(
        kViewAheadSeconds,
        [](gpointer data) {
            auto* self = static_cast<Engine*>(data);
            self->m_aheadTimeout = 0;
            self->DropViewAhead();
            return G_SOURCE_REMOVE;
        },
        this);
}

std::unique_ptr<WebView> Engine::TakeViewAhead() {
    m_viewMade = true;
    if (m_aheadTimeout != 0) {
        g_source_remove(std::exchange(m_aheadTimeout, 0));
    }
    return std::move(m_viewAhead);
}

void Engine::DropViewAhead() {
    TakeViewAhead().reset();
}

void Engine::Register(uint64_t pageId, WebView* view) {
    m_views[pageId] = view;
    if (m_bridge) {
        m_bridge->OnPageKnown(pageId);
    }
}

void Engine::Unregister(uint64_t pageId) {
    m_views.erase(pageId);
    m_endedPages.insert(pageId);
}

WebView* Engine::FindView(uint64_t pageId) const {
    auto found = m_views.find(pageId);
    return found != m_views.end() ? found->second : nullptr;
}

VJSObjectFactory* Engine::DefaultFactory() {
    return Kept().defaultFactory;
}

void Engine::SetDefaultFactory(VJSObjectFactory* factory) {
    Kept().defaultFactory = factory;
}

void Engine::SetNetworkCallback(void* context, int (*callback)(void*)) {
    Kept().networkContext = context;
    Kept().networkCallback = callback;
}

void Engine::RunNetworkCallback() {
    if (Kept().networkCallback != nullptr) {
        Kept().networkCallback(Kept().networkContext);
    }
}

bool Engine::NetworkEnabled() {
    return Kept().networkEnabled;
}

void Engine::SetNetworkEnabled(bool enabled) {
    if (enabled != Kept().networkEnabled) {
        Kept().networkEnabled = enabled;
        VELTO_ENGINE_INF("Engine: network %s", enabled ? "on" : "off");
        if (Engine* engine = Existing()) {
            engine->SendConfigToExtensions();
        }
    }
}

VeltoJScriptPatcher* Engine::Patcher() {
    return Kept().patcher;
}

void Engine::SetPatcher(VeltoJScriptPatcher* patcher) {
    bool before = Diverting();
    Kept().patcher = patcher;
    if (Engine* engine = Existing(); engine != nullptr && before != Diverting()) {
        engine->SendConfigToExtensions();
    }
}

void Engine::SetCacheInstalled(bool installed) {
    bool before = Diverting();
    Kept().cacheInstalled = installed;
    if (Engine* engine = Existing(); engine != nullptr && before != Diverting()) {
        engine->SendConfigToExtensions();
    }
}

bool Engine::Diverting() {
    return Kept().patcher != nullptr || Kept().cacheInstalled;
}

void Engine::SetLanguage(const std::string& language) {
    Kept().language = language;
    if (Engine* engine = Existing()) {
        engine->ApplyLanguage();
    }
}

void Engine::ApplyLanguage() const {
    if (!Kept().language.empty()) {
        const char* languages[] = {Kept().language.c_str(), nullptr};
        webkit_web_context_set_preferred_languages(m_context.get(), languages);
    }
}

void Engine::OnWebProcessGone(const char* why) {
    VELTO_ENGINE_ERR("Engine: the web process %s; ending the application", why);
    signal(SIGABRT, SIG_DFL);
    abort();
}

void VeltoJScriptPatcher::InstallVeltoJScriptPatcher(VeltoJScriptPatcher* patcher) {
    Engine::SetPatcher(patcher);
}

void Engine::ClearWebsiteData() {
    webkit_website_data_manager_clear(m_data.get(), WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, nullptr, nullptr);
}
