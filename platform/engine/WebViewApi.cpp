// The view API over WebView and Engine.

#include <memory>

#include "Engine.h"
#include "EngineLog.h"
#include "VeltoCacheStorage.h"
#include "VeltoPlayer.h"
#include "WebView.h"
#include "webview.h"

namespace {

WebView* Of(webview_t* view) {
    return reinterpret_cast<WebView*>(view);
}

VeltoPlayerFactory* g_playerFactory = nullptr;
VeltoCacheStorage* g_cacheStorage = nullptr;

}  // namespace

webview_t* webview_create(const webview_callbacks* callbacks, void* user, int width, int height,
                          uint32_t background) {
    Engine* engine = Engine::Get();
    if (engine == nullptr) {
        return nullptr;
    }
    webview_callbacks table{};
    if (callbacks != nullptr) {
        table = *callbacks;
    }
    std::unique_ptr<WebView> view = WebView::Create(*engine, table, user, width, height, background);
    return view ? view.release()->Handle() : nullptr;  // owned by the caller until webview_destroy
}

void webview_destroy(webview_t* view) {
    std::unique_ptr<WebView> owned(Of(view));
}

void* webview_get_private(webview_t* view, int index) {
    return view != nullptr && index == 0 ? Of(view)->User() : nullptr;
}

int webview_loadurl(webview_t* view, const char* url) {
    if (view == nullptr || url == nullptr) {
        return 0;
    }
    Of(view)->LoadURL(url);
    return 1;
}

void webview_reload(webview_t* view) {
    if (view != nullptr) {
        Of(view)->Reload();
    }
}

void webview_stop(webview_t* view) {
    if (view != nullptr) {
        webkit_web_view_stop_loading(Of(view)->View());
    }
}

int webview_backward(webview_t* view) {
    return view != nullptr && Of(view)->GoBack() ? 1 : 0;
}

int webview_forward(webview_t* view) {
    return view != nullptr && Of(view)->GoForward() ? 1 : 0;
}

int webview_execute(webview_t* view, const char* script) {
    return view != nullptr && script != nullptr && Of(view)->Execute(script) ? 1 : 0;
}

void webview_set_language(webview_t* view, const char* language) {
    if (language != nullptr && language[0] != '\0') {
        Engine::SetLanguage(language);
    }
}

void webview_set_useragent_suffix(webview_t* view, const char* suffix) {
    if (view != nullptr) {
        Of(view)->SetUserAgentSuffix(suffix != nullptr ? suffix : "");
    }
}

void webview_set_useragent(webview_t* view, const char* agent) {
    if (view != nullptr) {
        Of(view)->SetUserAgent(agent != nullptr ? agent : "");
    }
}

const char* webview_get_useragent(webview_t* view) {
    return view != nullptr ? Of(view)->UserAgent() : nullptr;
}

void webview_install_plugin_factory(webview_t* view, VJSObjectFactory* factory) {
    if (view != nullptr) {
        Of(view)->SetFactory(factory);
    } else {
        Engine::SetDefaultFactory(factory);
        // The application process installs its factory once, before it sets up its display: WebKit starts
        // then, and its first web process comes up beside the display.
        if (factory != nullptr) {
            if (Engine* engine = Engine::Get()) {
                engine->StartWebProcessAhead();
            }
        } else if (Engine* engine = Engine::Existing()) {
            engine->DropViewAhead();
        }
    }
}

void webview_set_background_color(webview_t* view, uint32_t argb) {
    if (view != nullptr) {
        Of(view)->SetBackground(argb);
    }
}

void webview_set_scrollbar_enabled(webview_t*, int) {}

void webview_set_script_close_window(webview_t* view, int enabled) {
    if (view != nullptr) {
        Of(view)->SetScriptCloseWindow(enabled != 0);
    }
}

void webview_set_web_security(webview_t* view, int enabled) {
    if (view != nullptr) {
        Of(view)->SetWebSecurity(enabled != 0);
    }
}

void webview_set_spatnav_enabled(webview_t* view, int enabled) {
    if (view != nullptr) {
        Of(view)->SetSpatialNavigation(enabled != 0);
    }
}

void webview_set_active(webview_t* view, int active) {
    if (view != nullptr) {
        Of(view)->SetActive(active != 0);
    }
}

void webview_set_iframe_options(webview_t*, int, int) {}

void webview_set_user_css(webview_t* view, const char* path) {
    if (view != nullptr) {
        Of(view)->SetUserStyleSheet(path);
    }
}

void webview_update_network_connection(webview_t* view, const char* type, double value) {
    if (view != nullptr) {
        Of(view)->SetNetworkConnection(type, value);
    }
}

void webview_update_battery_status(webview_t* view, int charging, double chargingTime, double dischargingTime,
                                   double level) {
    if (view != nullptr) {
        Of(view)->SetBattery(charging != 0, chargingTime, dischargingTime, level);
    }
}

void webview_paint(webview_t* view, cairo_t* cr, int x, int y, int width, int height) {
    if (view != nullptr && cr != nullptr && width > 0 && height > 0) {
        Of(view)->Paint(cr, x, y, width, height);
    }
}

void webview_keyboard_input(webview_t* view, const webview_key_input_t* key) {
    if (view == nullptr || key == nullptr) {
        return;
    }
    if (key->key_code >= WEBVIEW_IME_LEFT && key->key_code <= WEBVIEW_IME_INSERT) {
        if (key->pressed != 0) {
            Of(view)->SendImeCode(key->key_code, key->text);
        }
        return;
    }
    Of(view)->Input().Key(*key);
}

void webview_mouse_event(webview_t* view, int action, int button, int x, int y) {
    if (view != nullptr && action >= WEBVIEW_MOUSE_PRESS && action <= WEBVIEW_MOUSE_MOVE) {
        Of(view)->Input().Mouse(action, button, x, y);
    }
}

void webview_srcoll_event(webview_t* view, int horizontal, int vertical, int x, int y) {
    if (view != nullptr && (horizontal != 0 || vertical != 0)) {
        Of(view)->Input().Wheel(horizontal, vertical, x, y);
    }
}

void webview_network_set_callback(void* context, int (*callback)(void*)) {
    Engine::SetNetworkCallback(context, callback);
}

void webview_network_set_enabled(int enabled) {
    Engine::SetNetworkEnabled(enabled != 0);
}

void webview_clear_website_data(void) {
    if (Engine* engine = Engine::Existing()) {
        engine->ClearWebsiteData();
    }
}

void webkit_request_gc(int) {}

void InstallVeltoPlayerFactory(VeltoPlayerFactory* factory) {
    g_playerFactory = factory;
}

VeltoPlayerFactory* GetVeltoPlayerFactory() {
    return g_playerFactory;
}

void VeltoCacheStorage::InstallCacheStorage(VeltoCacheStorage* storage) {
    g_cacheStorage = storage;
    Engine::SetCacheInstalled(storage != nullptr);
}

VeltoCacheStorage* VeltoCacheStorage::GetCacheStorage() {
    return g_cacheStorage;
}
