#include "WebView.h"

#include <algorithm>

#include "Engine.h"
#include "EngineLog.h"
#include "ImeContext.h"
#include "Json.h"

#include <wpe/wpe.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

constexpr char kBaseAgent[] =
    "Mozilla/5.0 (Linux; armv7l) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/15.0 Safari/605.1.15";

WebKitColor ColorOf(uint32_t argb) {
    return WebKitColor{((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                       ((argb >> 24) & 0xFF) / 255.0};
}

}  // namespace

std::unique_ptr<WebView> WebView::Create(Engine& engine, const webview_callbacks& callbacks, void* user,
                                         int width, int height, uint32_t background) {
    std::unique_ptr<WebView> view(new WebView(engine, callbacks, user, width, height, background));
    return view->m_view ? std::move(view) : nullptr;
}

WebView::WebView(Engine& engine, const webview_callbacks& callbacks, void* user, int width, int height,
                 uint32_t background)
    : m_engine(engine), m_callbacks(callbacks), m_user(user), m_background(background) {
    m_frames = std::make_unique<FrameSink>(width, height,
                                           [this](int x, int y, int w, int h) { Damage(x, y, w, h); });
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "enable-media", FALSE, "enable-webaudio", FALSE, "enable-mediasource", FALSE,
        "enable-encrypted-media", FALSE, "enable-webgl", FALSE, "enable-developer-extras", FALSE,
        "javascript-can-open-windows-automatically", FALSE, "allow-file-access-from-file-urls", FALSE,
        "allow-universal-access-from-file-urls", FALSE, "enable-write-console-messages-to-stdout", FALSE,
        "enable-plugins", FALSE, nullptr);
    webkit_settings_set_user_agent(settings, kBaseAgent);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Related to the view that holds the web process started ahead, the view shares that process; the
    // holder goes once this view has its page there.
    std::unique_ptr<WebView> ahead = engine.TakeViewAhead();
    m_view.reset(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", m_frames->CreateWebKitBackend(), "web-context",
                     engine.Context(), "related-view", ahead ? ahead->View() : nullptr, "settings", settings,
                     "user-content-manager", content, nullptr)));
    g_object_unref(settings);
    g_object_unref(content);
    if (!m_view) {
        return;
    }
    m_pageId = webkit_web_view_get_page_id(m_view.get());
    m_input = std::make_unique<InputRouter>(m_frames->Backend());
    m_objects = std::make_unique<ScriptObjects>(*this);
    m_media = std::make_unique<MediaElements>(*this);
    m_ime.reset(ImeContextNew(this));
    webkit_web_view_set_input_method_context(m_view.get(), m_ime.get());
    SetBackground(background);
    SetActive(true);  // WebKit hears of the state only once its view exists
    m_engine.Register(m_pageId, this);
    Connect();
}

WebView::~WebView() {
    *m_alive = false;
    if (!m_view) {
        return;
    }
    m_engine.Unregister(m_pageId);
    g_signal_handlers_disconnect_by_data(m_view.get(), this);
    ImeContextDetach(m_ime.get());
    m_objects.reset();
    m_media.reset();
    webkit_web_view_stop_loading(m_view.get());
    m_frames->Release();
    webkit_web_view_set_input_method_context(m_view.get(), nullptr);
    m_view.reset();  // ends its web process when no other view shares it
}

// WebKit moves a view to a new web process when it navigates to a file, and names its page anew there.
void WebView::OnPageIdChanged(WebKitWebView* view, GParamSpec*, WebView* self) {
    self->m_engine.Unregister(self->m_pageId);
    self->m_objects->ForgetPage(self->m_pageId);
    self->m_media->ForgetAll();
    self->m_pageId = webkit_web_view_get_page_id(view);
    self->m_engine.Register(self->m_pageId, self);
}

void WebView::Connect() {
    WebKitWebView* view = m_view.get();
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(OnTlsFailed), this);
    g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(OnProgress), this);
    g_signal_connect(view, "notify::title", G_CALLBACK(OnTitle), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnProcessTerminated), this);
    g_signal_connect(view, "resource-load-started", G_CALLBACK(OnResourceLoadStarted), this);
    g_signal_connect(view, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(view, "notify::page-id", G_CALLBACK(OnPageIdChanged), this);
}

VJSObjectFactory* WebView::Factory() const {
    return m_factory != nullptr ? m_factory : Engine::DefaultFactory();
}

void WebView::Damage(int x, int y, int width, int height) {
    if (width > 0 && height > 0 && m_callbacks.page_updated != nullptr) {
        m_callbacks.page_updated(m_user, x, y, width, height);
    }
}

void WebView::LoadURL(const char* url) {
    m_apiLoadPending = true;
    webkit_web_view_load_uri(m_view.get(), url);
}

void WebView::Reload() {
    m_apiLoadPending = true;
    webkit_web_view_reload(m_view.get());
}

bool WebView::GoBack() {
    if (!webkit_web_view_can_go_back(m_view.get())) {
        return false;
    }
    webkit_web_view_go_back(m_view.get());
    return true;
}

bool WebView::GoForward() {
    if (!webkit_web_view_can_go_forward(m_view.get())) {
        return false;
    }
    webkit_web_view_go_forward(m_view.get());
    return true;
}

// A load of the empty document launches the process as early as a script run would, and the first
// navigation of a view that shares the process stays in it all the same. A script run, though, has the
// holder's page draw its empty document there, and that view's first load then waits behind the compositor
// that the drawing sets up (the GL driver's start, a quarter of a second); the holder's load, cancelled when
// it goes, draws nothing.
void WebView::LaunchProcess() {
    webkit_web_view_load_uri(m_view.get(), "about:blank");
}

bool WebView::Execute(const char* script) {
    if (m_earlyScripts != nullptr) {
        m_earlyScripts->emplace_back(script);
        return true;
    }
    webkit_web_view_run_javascript(m_view.get(), script, nullptr, nullptr, nullptr);
    return true;
}

void WebView::ApplyUserAgent() {
    std::string agent = m_agent.empty() ? kBaseAgent : m_agent;
    if (!m_agentSuffix.empty()) {
        agent += " " + m_agentSuffix;
    }
    webkit_settings_set_user_agent(webkit_web_view_get_settings(m_view.get()), agent.c_str());
}

const char* WebView::UserAgent() {
    return webkit_settings_get_user_agent(webkit_web_view_get_settings(m_view.get()));
}

void WebView::SetUserAgent(const std::string& agent) {
    m_agent = agent;
    ApplyUserAgent();
}

void WebView::SetUserAgentSuffix(const std::string& suffix) {
    m_agentSuffix = suffix;
    ApplyUserAgent();
}

void WebView::SetBackground(uint32_t argb) {
    m_background = argb;
    WebKitColor color = ColorOf(argb);
    webkit_web_view_set_background_color(m_view.get(), &color);
}

void WebView::SetWebSecurity(bool enabled) {
    WebKitSettings* settings = webkit_web_view_get_settings(m_view.get());
    webkit_settings_set_allow_file_access_from_file_urls(settings, !enabled);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, !enabled);
}

void WebView::SetSpatialNavigation(bool enabled) {
    m_spatialNavigation = enabled;
    webkit_settings_set_enable_spatial_navigation(webkit_web_view_get_settings(m_view.get()), enabled);
    BroadcastConfig();
}

void WebView::SetActive(bool active) {
    wpe_view_backend* backend = m_frames->Backend();
    if (active) {
        wpe_view_backend_add_activity_state(backend, wpe_view_activity_state_focused);
    } else {
        wpe_view_backend_remove_activity_state(backend, wpe_view_activity_state_focused);
    }
}

void WebView::SetUserStyleSheet(const char* path) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(m_view.get());
    webkit_user_content_manager_remove_all_style_sheets(content);
    if (path == nullptr || path[0] == '\0') {
        return;
    }
    char* css = nullptr;
    if (!g_file_get_contents(path, &css, nullptr, nullptr)) {
        VELTO_ENGINE_ERR("WebView: cannot read the style sheet %s", path);
        return;
    }
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(css, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, sheet);
    webkit_user_style_sheet_unref(sheet);
    g_free(css);
}

void WebView::SetNetworkConnection(const char* type, double value) {
    m_netType = type != nullptr ? type : "";
    m_netDownlink = value;
    BroadcastConfig();
}

void WebView::SetBattery(bool charging, double chargingTime, double dischargingTime, double level) {
    m_batteryCharging = charging;
    m_batteryChargingTime = chargingTime;
    m_batteryDischargingTime = dischargingTime;
    m_batteryLevel = level;
    BroadcastConfig();
}

std::string WebView::ConfigJson() const {
    JsonPtr config(cJSON_CreateObject());
    cJSON_AddBoolToObject(config.get(), "spatnav", m_spatialNavigation);
    cJSON_AddStringToObject(config.get(), "netType", m_netType.c_str());
    cJSON_AddNumberToObject(config.get(), "netDownlink", m_netDownlink);
    cJSON_AddBoolToObject(config.get(), "battery", m_batteryLevel >= 0);
    cJSON_AddBoolToObject(config.get(), "charging", m_batteryCharging);
    cJSON_AddNumberToObject(config.get(), "chargingTime", m_batteryChargingTime);
    cJSON_AddNumberToObject(config.get(), "dischargingTime", m_batteryDischargingTime);
    cJSON_AddNumberToObject(config.get(), "level", std::clamp(m_batteryLevel, 0.0, 100.0) / 100.0);
    return JsonPrint(config.get());
}

void WebView::BroadcastConfig() {
    SendToFrame("update", 0, ConfigJson());
}

void WebView::SendToFrame(const char* kind, uint64_t frame, const std::string& json) {
    webkit_web_view_send_message_to_page(
        m_view.get(), webkit_user_message_new(kind, g_variant_new("(ts)", frame, json.c_str())), nullptr,
        nullptr, nullptr);
}

void WebView::Paint(cairo_t* cr, int x, int y, int width, int height) {
    m_frames->Paint(cr, x, y, width, height, m_background);
    m_objects->Paint(cr, x, y, width, height);
}

void WebView::SendImeCode(int code, const char* text) {
    struct EditingKey {
        uint32_t keysym;
        int32_t code;
    };
    static constexpr EditingKey kEditingKeys[] = {
        {XKB_KEY_Left, 37}, {XKB_KEY_Right, 39}, {XKB_KEY_Up, 38},       {XKB_KEY_Down, 40},
        {XKB_KEY_Home, 36}, {XKB_KEY_End, 35},   {XKB_KEY_BackSpace, 8}, {XKB_KEY_Delete, 46}};
    constexpr EditingKey kDelete = {XKB_KEY_Delete, 46};
    if (code >= WEBVIEW_IME_LEFT && code <= WEBVIEW_IME_DELETE) {
        const EditingKey& key = kEditingKeys[code - WEBVIEW_IME_LEFT];
        m_input->PlainKey(key.keysym, key.code);
    } else if (code == WEBVIEW_IME_CLEAR) {
        webkit_web_view_execute_editing_command(m_view.get(), WEBKIT_EDITING_COMMAND_SELECT_ALL);
        m_input->PlainKey(kDelete.keysym, kDelete.code);
    } else if (code == WEBVIEW_IME_INSERT && text != nullptr && g_utf8_validate(text, -1, nullptr)) {
        ImeContextCommit(m_ime.get(), text);
    }
}

void WebView::OnImeFocus(bool focused, int type) {
    if (m_callbacks.ime_state != nullptr) {
        m_callbacks.ime_state(m_user, focused ? 1 : 0, focused ? type : WEBVIEW_INPUT_NONE, 0);
    }
}
