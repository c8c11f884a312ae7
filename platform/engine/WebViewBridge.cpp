// The page's calls into its view, from the bridge script in each of its documents.

#include <algorithm>

#include "Engine.h"
#include "EngineLog.h"
#include "Json.h"
#include "RequestDiversion.h"
#include "WebView.h"

namespace {

constexpr int kMaxHistorySteps = 1000;
constexpr int kMaxDocumentSize = 1 << 24;
constexpr size_t kMaxText = 1 << 20;

bool IsObjectCall(const std::string& op) {
    return op == "create" || op == "has" || op == "get" || op == "set" || op == "call" || op == "release" ||
           op == "geometry";
}

std::string KeyReply(int32_t code) {
    return code != 0 ? "{\"code\":" + std::to_string(code) + "}" : "null";
}

}  // namespace

std::string WebView::HandleBridgeCall(const cJSON* call) {
    std::string op = JsonString(call, "op");
    bool main = JsonBool(call, "main");
    if (IsObjectCall(op)) {
        return m_objects->Handle(op, call);
    }
    if (op == "media") {
        return m_media->Handle(call);
    }
    if (op == "init") {
        return OnDocumentStarting(call);
    }
    if (op == "key") {
        return KeyReply(m_input->TakeKeyCode(JsonBool(call, "down")));
    }
    if (op == "history") {
        return OnHistoryCall(call, main);
    }
    if (op == "divert") {
        if (!m_cachedDocument.empty() && JsonString(call, "url") == m_cachedDocument) {
            return "null";  // it arrives from memory under its own URL
        }
        std::string to = m_engine.Diversion().Divert(
            m_pageId, JsonString(call, "url"), JsonString(call, "document"), JsonString(call, "method"));
        return to.empty() ? "null" : "{\"to\":\"" + to + "\"}";
    }
    const webview_callbacks& cb = m_callbacks;
    if (op == "platform") {
        std::string name = JsonString(call, "name"), value = JsonString(call, "value");
        // Frames below the top document may come from anywhere: only the application's own document speaks.
        if (main && !name.empty() && name.size() <= kMaxText && value.size() <= kMaxText &&
            cb.platform_message != nullptr) {
            cb.platform_message(m_user, name.c_str(), value.c_str());
        }
    } else if (op == "close") {
        if (main && m_closeAllowed && cb.script_close_window != nullptr) {
            cb.script_close_window(m_user);
        }
    } else if (op == "cursor") {
        int type = static_cast<int>(JsonInt(call, "type", WEBVIEW_CURSOR_ARROW, WEBVIEW_CURSOR_HELP, 0));
        if (cb.cursor_changed != nullptr) {
            cb.cursor_changed(m_user, type);
        }
    } else if (op == "resize") {
        int width = static_cast<int>(JsonInt(call, "w", 0, kMaxDocumentSize, 0));
        int height = static_cast<int>(JsonInt(call, "h", 0, kMaxDocumentSize, 0));
        if (main && (width != m_documentWidth || height != m_documentHeight)) {
            m_documentWidth = width;
            m_documentHeight = height;
            if (cb.document_resized != nullptr) {
                cb.document_resized(m_user, width, height);
            }
        }
    } else if (op == "favicon") {
        std::string icon = JsonString(call, "url"), title = JsonString(call, "title");
        if (main && icon.size() <= kMaxText && title.size() <= kMaxText) {
            m_favicon = icon;
            m_documentTitle = title;
        }
    } else if (op == "netinfo") {
        if (!m_netInfoActive && cb.network_info_active != nullptr) {
            m_netInfoActive = true;
            cb.network_info_active(m_user, 1);
        }
    } else if (op == "console") {
        std::string message = JsonString(call, "message");
        if (message.size() <= kMaxText && cb.console_message != nullptr) {
            cb.console_message(m_user, message.c_str());
        }
    }
    return "null";
}

std::string WebView::OnDocumentStarting(const cJSON* call) {
    uint64_t frame = static_cast<uint64_t>(JsonInt(call, "frame", 0, INT64_MAX, 0));
    m_objects->ForgetFrame(frame);
    m_media->ForgetFrame(frame);
    std::vector<std::string> scripts;
    if (JsonBool(call, "main")) {
        m_documentWidth = m_documentHeight = 0;
        if (m_callbacks.before_first_script != nullptr) {
            auto alive = m_alive;
            m_earlyScripts = &scripts;
            m_callbacks.before_first_script(m_user, m_pageNavigation ? 1 : 0);
            if (!*alive) {
                return "null";
            }
            m_earlyScripts = nullptr;
        }
    }
    JsonPtr reply(cJSON_CreateObject());
    cJSON_AddItemToObject(reply.get(), "config", JsonParse(ConfigJson()).release());
    cJSON* list = cJSON_AddArrayToObject(reply.get(), "scripts");
    for (const std::string& script : scripts) {
        cJSON_AddItemToArray(list, cJSON_CreateString(script.c_str()));
    }
    return JsonPrint(reply.get());
}

std::string WebView::OnHistoryCall(const cJSON* call, bool main) {
    int steps = static_cast<int>(JsonInt(call, "steps", -kMaxHistorySteps, kMaxHistorySteps, 0));
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(m_view.get());
    bool ok = steps != 0 && webkit_back_forward_list_get_nth_item(list, steps) != nullptr;
    auto alive = m_alive;
    if (m_callbacks.script_history_action != nullptr) {
        m_callbacks.script_history_action(m_user, steps, ok ? 1 : 0, main ? 0 : 1);
    }
    return *alive && ok ? "{\"go\":true}" : "null";
}
