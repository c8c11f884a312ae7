// The engine's web extension: it runs inside each WebKit web process and connects its documents to the
// engine. Each document gets the bridge script before its first script; the script's calls block on the
// engine's socket until they are answered.

#include <glib.h>
#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wpe/webkit-web-extension.h>

#include <map>
#include <string>

#include "../BridgeChannel.h"
#include "../GObjectPtr.h"
#include "../Json.h"
#include "BridgeScript.h"
#include "MediaScript.h"
#include "VideoHole.h"

namespace {

struct FrameBridge {
    uint64_t page = 0;
    JSCValue* bridge = nullptr;  // the bridge script's handle, one reference
    JSCValue* media = nullptr;   // the media script's, one reference
};

struct Extension {
    int fd = -1;
    WebKitScriptWorld* ownWorld = nullptr;  // where the page's scripts can change nothing this side reads
    bool networkEnabled = true;
    bool divert = false;  // whether the engine may answer requests of its own: patches, the cache
    std::map<uint64_t, FrameBridge> frames;
};

Extension g_extension;

struct Caller {
    uint64_t page;
    uint64_t frame;
    bool main;
};

bool IsNotice(const std::string& op) {
    return op == "cursor" || op == "release" || op == "geometry" || op == "console" || op == "resize" ||
           op == "netinfo";
}

// The calls that only this extension makes, never a document's script.
bool IsOwnCall(const std::string& op) {
    return op == "init" || op == "divert" || op == "console";
}

// Takes every field of `name` out of `message`: the engine reads the first of equal names, and any that a
// script's text brought would speak for what this side tells.
void RemoveFields(cJSON* message, const char* name) {
    while (cJSON_GetObjectItemCaseSensitive(message, name) != nullptr) {
        cJSON_DeleteItemFromObjectCaseSensitive(message, name);
    }
}

// Sends one call to the engine, naming its page and frame; a request waits for the reply.
std::string Call(cJSON* message, const Caller& caller) {
    for (const char* name : {"page", "frame", "main"}) {
        RemoveFields(message, name);
    }
    cJSON_AddNumberToObject(message, "page", static_cast<double>(caller.page));
    cJSON_AddNumberToObject(message, "frame", static_cast<double>(caller.frame));
    cJSON_AddBoolToObject(message, "main", caller.main);
    bool notice = IsNotice(JsonString(message, "op"));
    std::string text(1, notice ? bridge::kNotice : bridge::kRequest);
    text += JsonPrint(message);
    std::string reply;
    if (g_extension.fd < 0 || !bridge::SendMessage(g_extension.fd, text) || notice ||
        !bridge::ReceiveMessage(g_extension.fd, reply)) {
        return "";
    }
    return reply;
}

// Whether `frame`'s document has the focus, as the page's scripts can't make it seem.
bool HasFocus(WebKitFrame* frame) {
    if (frame == nullptr || g_extension.ownWorld == nullptr) {
        return false;
    }
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, g_extension.ownWorld);
    JSCValue* focused = jsc_context_evaluate(context, "document.hasFocus()", -1);
    bool answer = focused != nullptr && jsc_value_is_boolean(focused) && jsc_value_to_boolean(focused);
    jsc_context_clear_exception(context);
    if (focused != nullptr) {
        g_object_unref(focused);
    }
    g_object_unref(context);
    return answer;
}

// What a document's script calls through: whom it speaks for, and its frame, whose document's URL this
// side tells the engine at each call.
struct ScriptCaller {
    Caller caller;
    GWeakRef frame;
};

// A document's script writes the text it passes (it may replace JSON.stringify, say): the call is taken
// for what it is, not for what the bridge script would have sent.
char* NativeCall(const char* json, gpointer data) {
    auto* script = static_cast<ScriptCaller*>(data);
    JsonPtr message = JsonParse(json != nullptr ? json : "");
    if (!cJSON_IsObject(message.get()) || IsOwnCall(JsonString(message.get(), "op"))) {
        return g_strdup("");
    }
    RemoveFields(message.get(), "document");
    GObjectPtr<WebKitFrame> frame(static_cast<WebKitFrame*>(g_weak_ref_get(&script->frame)));
    if (frame) {
        const char* uri = webkit_frame_get_uri(frame.get());
        cJSON_AddStringToObject(message.get(), "document", uri != nullptr ? uri : "");
    }
    // The code of a key goes to the document that is given the key: a frame below the top one is given
    // keys only while it has the focus, and one that asked all the time would take the focused document's.
    if (JsonString(message.get(), "op") == "key" && !script->caller.main && !HasFocus(frame.get())) {
        return g_strdup("");
    }
    std::string reply = Call(message.get(), script->caller);
    return g_strdup(reply == "null" ? "" : reply.c_str());
}

void ForgetFrame(gpointer id, GObject*) {
    auto found = g_extension.frames.find(GPOINTER_TO_SIZE(id));
    if (found != g_extension.frames.end()) {
        g_object_unref(found->second.bridge);
        if (found->second.media != nullptr) {
            g_object_unref(found->second.media);
        }
        g_extension.frames.erase(found);
    }
}

void ReportException(JSCContext* context, const char* what) {
    if (JSCException* exception = jsc_context_get_exception(context)) {
        g_warning("%s: %s", what, jsc_exception_report(exception));
        jsc_context_clear_exception(context);
    }
}

void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    Caller caller{webkit_web_page_get_id(page), webkit_frame_get_id(frame),
                  webkit_frame_is_main_frame(frame) != 0};
    JsonPtr init(cJSON_CreateObject());
    cJSON_AddStringToObject(init.get(), "op", "init");
    JsonPtr reply = JsonParse(Call(init.get(), caller));
    cJSON* config = cJSON_GetObjectItemCaseSensitive(reply.get(), "config");
    if (!cJSON_IsObject(config)) {
        return;  // not a view of ours, or the engine is gone
    }
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* global = jsc_context_get_global_object(context);
    auto* scriptCaller = new ScriptCaller{caller, {}};
    g_weak_ref_init(&scriptCaller->frame, frame);
    JSCValue* native = jsc_value_new_function(
        context, "native", G_CALLBACK(NativeCall), scriptCaller,
        [](gpointer data) {
            auto* script = static_cast<ScriptCaller*>(data);
            g_weak_ref_clear(&script->frame);
            delete script;
        },
        G_TYPE_STRING, 1, G_TYPE_STRING);
    jsc_value_object_set_property(global, "__veltoNative", native);
    JSCValue* configText = jsc_value_new_string(context, JsonPrint(config).c_str());
    jsc_value_object_set_property(global, "__veltoConfig", configText);
    JSCValue* bridge = jsc_context_evaluate_with_source_uri(context, kBridgeScript, -1, "velto:bridge.js", 1);
    ReportException(context, "bridge script");
    // Each script takes the native function for itself and hides it from the page.
    jsc_value_object_set_property(global, "__veltoNative", native);
    JSCValue* media = jsc_context_evaluate_with_source_uri(context, kMediaScript, -1, "velto:media.js", 1);
    ReportException(context, "media script");

    bool known = g_extension.frames.count(caller.frame) != 0;
    ForgetFrame(GSIZE_TO_POINTER(caller.frame), nullptr);
    g_extension.frames[caller.frame] = FrameBridge{caller.page, bridge, media};
    if (!known) {
        g_object_weak_ref(G_OBJECT(frame), ForgetFrame, GSIZE_TO_POINTER(caller.frame));
    }
    const cJSON* script = nullptr;
    cJSON_ArrayForEach(script, cJSON_GetObjectItemCaseSensitive(reply.get(), "scripts")) {
        if (cJSON_IsString(script)) {
            g_object_unref(
                jsc_context_evaluate_with_source_uri(context, script->valuestring, -1, "velto:user.js", 1));
            ReportException(context, "user script");
        }
    }
    g_object_unref(configText);
    g_object_unref(native);
    g_object_unref(global);
    g_object_unref(context);
}

void Invoke(JSCValue* handle, const char* method, const char* json) {
    if (handle == nullptr || !jsc_value_is_object(handle)) {
        return;
    }
    JSCValue* result = jsc_value_object_invoke_method(handle, method, G_TYPE_STRING, json, G_TYPE_NONE);
    if (result != nullptr) {
        g_object_unref(result);
    }
    ReportException(jsc_value_get_context(handle), "bridge");
}

gboolean OnPageMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ts)"))) {
        return FALSE;
    }
    guint64 frame = 0;
    const char* json = nullptr;
    g_variant_get(parameters, "(t&s)", &frame, &json);
    std::string name = webkit_user_message_get_name(message);
    uint64_t pageId = webkit_web_page_get_id(page);
    if (name == "event" || name == "media") {
        auto found = g_extension.frames.find(frame);
        if (found != g_extension.frames.end() && found->second.page == pageId) {
            Invoke(name == "event" ? found->second.bridge : found->second.media, "dispatch", json);
        }
    } else if (name == "update") {
        for (auto& [id, bridge] : g_extension.frames) {
            if (bridge.page == pageId) {
                Invoke(bridge.bridge, "update", json);
            }
        }
    }
    return TRUE;
}

bool IsWeb(const char* uri) {
    return uri != nullptr && (g_str_has_prefix(uri, "http:") || g_str_has_prefix(uri, "https:"));
}

gboolean OnSendRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
    const char* uri = webkit_uri_request_get_uri(request);
    bool network =
        IsWeb(uri) || (uri != nullptr && (g_str_has_prefix(uri, "ws:") || g_str_has_prefix(uri, "wss:")));
    if (network && !g_extension.networkEnabled) {
        // A cancelled request leaves a fetch waiting for ever; one to an address that the engine refuses
        // fails at once.
        webkit_uri_request_set_uri(request, "velto-patch://offline/");
        return FALSE;
    }
    const char* pageUri = webkit_web_page_get_uri(page);
    const char* method = webkit_uri_request_get_http_method(request);
    if (!g_extension.divert || !IsWeb(uri) || !IsWeb(pageUri) || g_strcmp0(method, "GET") != 0) {
        return FALSE;
    }
    JsonPtr divert(cJSON_CreateObject());
    cJSON_AddStringToObject(divert.get(), "op", "divert");
    cJSON_AddStringToObject(divert.get(), "url", uri);
    cJSON_AddStringToObject(divert.get(), "document", pageUri);
    cJSON_AddStringToObject(divert.get(), "method", method);
    JsonPtr reply = JsonParse(Call(divert.get(), Caller{webkit_web_page_get_id(page), 0, true}));
    std::string to = JsonString(reply.get(), "to");
    if (g_str_has_prefix(to.c_str(), "velto-patch://")) {
        webkit_uri_request_set_uri(request, to.c_str());
    }
    return FALSE;
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void OnConsoleMessage(WebKitWebPage* page, WebKitConsoleMessage* message, gpointer) {
    JsonPtr notice(cJSON_CreateObject());
    cJSON_AddStringToObject(notice.get(), "op", "console");
    const char* text = webkit_console_message_get_text(message);
    cJSON_AddStringToObject(notice.get(), "message", text != nullptr ? text : "");
    Call(notice.get(), Caller{webkit_web_page_get_id(page), 0, true});
}
G_GNUC_END_IGNORE_DEPRECATIONS

void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "send-request", G_CALLBACK(OnSendRequest), nullptr);
    g_signal_connect(page, "user-message-received", G_CALLBACK(OnPageMessage), nullptr);
    g_signal_connect(page, "console-message-sent", G_CALLBACK(OnConsoleMessage), nullptr);
}

gboolean OnExtensionMessage(WebKitWebExtension*, WebKitUserMessage* message, gpointer) {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (g_strcmp0(webkit_user_message_get_name(message), "config") != 0 || parameters == nullptr ||
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bb)"))) {
        return FALSE;
    }
    gboolean network = TRUE, divert = FALSE;
    g_variant_get(parameters, "(bb)", &network, &divert);
    g_extension.networkEnabled = network != FALSE;
    g_extension.divert = divert != FALSE;
    return TRUE;
}

// `path` is the engine's abstract socket name after an "@".
int Connect(const char* path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path == nullptr || path[0] != '@' || strlen(path) > sizeof(address.sun_path)) {
        return -1;
    }
    size_t nameLength = strlen(path) - 1;
    memcpy(address.sun_path + 1, path + 1, nameLength);
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + nameLength);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* data) {
    const char* path = nullptr;
    gboolean network = TRUE, divert = FALSE;
    auto* parameters = const_cast<GVariant*>(data);
    if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sbb)"))) {
        return;
    }
    g_variant_get(parameters, "(&sbb)", &path, &network, &divert);
    g_extension.fd = Connect(path);
    g_extension.networkEnabled = network != FALSE;
    g_extension.divert = divert != FALSE;
    if (g_extension.fd < 0) {
        g_warning("the engine's bridge at %s is not there", path);
        return;
    }
    g_extension.ownWorld = webkit_script_world_new();
    if (!InstallVideoHole()) {
        g_warning("no hole for the video plane: the compositor's colour dispatch is not there");
    }
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(OnWindowObjectCleared), nullptr);
    g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
    g_signal_connect(extension, "user-message-received", G_CALLBACK(OnExtensionMessage), nullptr);
}
