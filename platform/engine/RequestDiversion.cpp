#include "RequestDiversion.h"

#include <sys/random.h>

#include <string.h>

#include <algorithm>
#include <memory>

#include "Engine.h"
#include "EngineLog.h"
#include "VeltoJScriptPatcher.h"

namespace {

constexpr char kScheme[] = "velto-patch";
constexpr size_t kMaxPending = 256;

bool IsWeb(const std::string& url) {
    return g_str_has_prefix(url.c_str(), "http:") || g_str_has_prefix(url.c_str(), "https:");
}

// Records what the patcher asks for; the text is fetched only when it asked for anything.
class ProbeScript : public VeltoJScript {
public:
    explicit ProbeScript(std::string url) : m_url(std::move(url)) {}
    const char* GetURL() const override { return m_url.c_str(); }
    void Replace(const std::string& from, const std::string& to) override {
        if (!from.empty()) {
            replacements.emplace_back(from, to);
        }
    }
    std::vector<std::pair<std::string, std::string>> replacements;

private:
    std::string m_url;
};

std::string NewToken() {
    uint8_t bytes[16];
    if (getrandom(bytes, sizeof(bytes), 0) != static_cast<ssize_t>(sizeof(bytes))) {
        return "";
    }
    std::string token;
    for (uint8_t byte : bytes) {
        static constexpr char kHex[] = "0123456789abcdef";
        token += kHex[byte >> 4];
        token += kHex[byte & 15];
    }
    return token;
}

std::string OriginOf(const std::string& url) {
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr || g_uri_get_host(uri) == nullptr) {
        if (uri != nullptr) {
            g_uri_unref(uri);
        }
        return "";
    }
    std::string origin = std::string(g_uri_get_scheme(uri)) + "://" + g_uri_get_host(uri);
    if (g_uri_get_port(uri) > 0) {
        origin += ":" + std::to_string(g_uri_get_port(uri));
    }
    g_uri_unref(uri);
    return origin;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

struct RequestDiversion::Fetch {
    SoupSession* session;
    GObjectPtr<WebKitURISchemeRequest> request;
    GObjectPtr<SoupMessage> message;
    std::vector<std::pair<std::string, std::string>> replacements;
};

RequestDiversion::RequestDiversion(Engine& engine)
    : m_engine(engine), m_session(soup_session_new_with_options("timeout", 30, nullptr)) {
    webkit_web_context_register_uri_scheme(engine.Context(), kScheme, OnRequest, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(engine.Context());
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    // Cross-origin reads of a cached answer are then judged by the headers that it carries.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

std::string RequestDiversion::Divert(uint64_t pageId, const std::string& url, const std::string& page,
                                     const std::string& method) {
    if (method != "GET" || !IsWeb(url) || !IsWeb(page)) {
        return "";
    }
    ProbeScript probe(url);
    if (VeltoJScriptPatcher* patcher = Engine::Patcher()) {
        patcher->PatchJScript(&probe);
    }
    std::optional<ResponseCache::Response> cached = ResponseCache::Load(url);
    std::string token = probe.replacements.empty() && !cached ? "" : NewToken();
    if (token.empty()) {
        return "";
    }
    VELTO_ENGINE_DBG("RequestDiversion: %s %s", cached ? "from the cache" : "patching", url.c_str());
    // WebKit may let a request go after its URL was changed, and never ask for the answer: the one that
    // waited longest makes room, so that such requests never shut the diversion off.
    if (m_pending.size() >= kMaxPending) {
        m_pending.erase(
            std::min_element(m_pending.begin(), m_pending.end(),
                             [](const auto& a, const auto& b) { return a.second.serial < b.second.serial; }));
    }
    m_pending[token] =
        Pending{pageId, url, page, std::move(probe.replacements), std::move(cached), ++m_serial};
    return std::string(kScheme) + "://" + token + "/";
}

void RequestDiversion::AnswerCached(WebKitURISchemeRequest* request, Pending& pending) {
    ResponseCache::Response& cached = *pending.cached;
    std::string type = cached.Header("Content-Type");
    std::string mime = type.substr(0, type.find(';'));
    g_strstrip(mime.data());
    mime.resize(strlen(mime.c_str()));
    if (mime == "text/css") {
        cached.body = ResponseCache::AbsoluteStyleURLs(cached.body, pending.url);
    }
    for (const auto& [from, to] : pending.replacements) {
        ReplaceAll(cached.body, from, to);
    }
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : cached.headers) {
        if (g_ascii_strncasecmp(name.c_str(), "Access-Control-", 15) == 0 ||
            g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
            soup_message_headers_append(headers, name.c_str(), value.c_str());
        }
    }
    // The page's own origin read this answer over the network: it may read it here too.
    std::string origin = OriginOf(pending.document);
    if (!origin.empty() && origin == OriginOf(pending.url)) {
        soup_message_headers_replace(headers, "Access-Control-Allow-Origin", origin.c_str());
        soup_message_headers_replace(headers, "Access-Control-Allow-Credentials", "true");
    }
    GBytes* body = g_bytes_new(cached.body.data(), cached.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    g_bytes_unref(body);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(cached.body.size()));
    webkit_uri_scheme_response_set_status(response, cached.status,
                                          cached.reason.empty() ? nullptr : cached.reason.c_str());
    if (!mime.empty()) {
        webkit_uri_scheme_response_set_content_type(response, mime.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void RequestDiversion::OnRequest(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<RequestDiversion*>(data);
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    std::string token = uri != nullptr && g_uri_get_host(uri) != nullptr ? g_uri_get_host(uri) : "";
    if (uri != nullptr) {
        g_uri_unref(uri);
    }
    auto found = self->m_pending.find(token);
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    if (found == self->m_pending.end() || view == nullptr ||
        webkit_web_view_get_page_id(view) != found->second.pageId) {
        GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    Pending pending = std::move(found->second);
    self->m_pending.erase(found);  // each diverted URL answers once
    if (pending.cached) {
        AnswerCached(request, pending);
        return;
    }
    auto fetch = std::make_unique<Fetch>();
    fetch->session = self->m_session.get();
    fetch->request.reset(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)));
    fetch->message.reset(soup_message_new("GET", pending.url.c_str()));
    fetch->replacements = std::move(pending.replacements);
    if (!fetch->message) {
        GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, "bad URL");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    SoupMessageHeaders* headers = soup_message_get_request_headers(fetch->message.get());
    soup_message_headers_replace(headers, "User-Agent",
                                 webkit_settings_get_user_agent(webkit_web_view_get_settings(view)));
    soup_message_headers_replace(headers, "Referer", pending.document.c_str());
    WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(
        webkit_web_context_get_website_data_manager(self->m_engine.Context()));
    webkit_cookie_manager_get_cookies(cookies, pending.url.c_str(), nullptr, OnCookies, fetch.release());
}

void RequestDiversion::OnCookies(GObject* source, GAsyncResult* result, gpointer data) {
    auto* fetch = static_cast<Fetch*>(data);
    GList* cookies = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
    if (cookies != nullptr) {
        GSList* list = nullptr;
        for (GList* cookie = g_list_last(cookies); cookie != nullptr; cookie = cookie->prev) {
            list = g_slist_prepend(list, cookie->data);
        }
        char* header = soup_cookies_to_cookie_header(list);
        g_slist_free(list);
        soup_message_headers_replace(soup_message_get_request_headers(fetch->message.get()), "Cookie",
                                     header);
        g_free(header);
        g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    }
    SoupMessage* message = fetch->message.get();
    soup_session_send_and_read_async(fetch->session, message, G_PRIORITY_DEFAULT, nullptr, OnFetched, fetch);
}

void RequestDiversion::OnFetched(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Fetch> fetch(static_cast<Fetch*>(data));
    GError* error = nullptr;
    GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
    guint status = soup_message_get_status(fetch->message.get());
    if (body == nullptr || status < 200 || status >= 300) {
        if (error == nullptr) {
            error = g_error_new(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, "HTTP %u", status);
        }
        webkit_uri_scheme_request_finish_error(fetch->request.get(), error);
        g_error_free(error);
        if (body != nullptr) {
            g_bytes_unref(body);
        }
        return;
    }
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(body, &size));
    std::string text(bytes != nullptr ? bytes : "", size);
    g_bytes_unref(body);
    for (const auto& [from, to] : fetch->replacements) {
        ReplaceAll(text, from, to);
    }
    GBytes* patched = g_bytes_new(text.data(), text.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(patched);
    g_bytes_unref(patched);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(text.size()));
    webkit_uri_scheme_response_set_content_type(response, "text/javascript");
    webkit_uri_scheme_request_finish_with_response(fetch->request.get(), response);
    g_object_unref(response);
    g_object_unref(stream);
}
