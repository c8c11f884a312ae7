// What WebKit tells a view, turned into the callbacks of its owner.

#include <libsoup/soup.h>
#include <string.h>

#include <memory>
#include <utility>

#include "Engine.h"
#include "EngineLog.h"
#include "ResponseCache.h"
#include "WebView.h"

namespace {

int NavigationKind(WebKitNavigationType type) {
    switch (type) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
            return WEBVIEW_NAV_LINK;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
            return WEBVIEW_NAV_FORM;
        case WEBKIT_NAVIGATION_TYPE_RELOAD:
            return WEBVIEW_NAV_RELOAD;
        default:
            return WEBVIEW_NAV_OTHER;
    }
}

// The media type that `headers` give, and their charset, read as libsoup reads the network's: a
// parameter's name in any case, its value quoted or not. Empty where the head names none.
std::string ContentType(SoupMessageHeaders* headers, std::string* charset) {
    GHashTable* params = nullptr;
    const char* type = soup_message_headers_get_content_type(headers, &params);
    charset->clear();
    if (params != nullptr) {
        if (const char* named = static_cast<const char*>(g_hash_table_lookup(params, "charset"))) {
            *charset = named;
        }
        g_hash_table_destroy(params);
    }
    return type != nullptr ? type : "";
}

bool IsNetworkURI(const char* uri) {
    return uri != nullptr && (g_str_has_prefix(uri, "http:") || g_str_has_prefix(uri, "https:"));
}

// What fails on the way to the server (a refused connection, a name that doesn't resolve) comes in
// GLib's and libsoup's own domains.
int LoadErrorCode(const GError* error) {
    if (error->domain == WEBKIT_NETWORK_ERROR) {
        return error->code == WEBKIT_NETWORK_ERROR_CANCELLED ? WEBVIEW_ERROR_CANCELLED
                                                             : WEBVIEW_ERROR_NETWORK;
    }
    if (error->domain == WEBKIT_POLICY_ERROR) {
        return WEBVIEW_ERROR_POLICY;
    }
    if (error->domain == G_TLS_ERROR) {
        return WEBVIEW_ERROR_TLS;
    }
    if (error->domain == G_IO_ERROR || error->domain == G_RESOLVER_ERROR ||
        error->domain == SOUP_SESSION_ERROR) {
        return WEBVIEW_ERROR_NETWORK;
    }
    return WEBVIEW_ERROR_OTHER;
}

}  // namespace

void WebView::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, WebView* self) {
    const webview_callbacks& cb = self->m_callbacks;
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            self->m_loading = true;
            self->m_loadFailed = false;
            self->m_title.clear();
            self->m_documentTitle.clear();
            self->m_favicon.clear();
            if (std::exchange(self->m_hideLoadStart, false)) {
                break;  // the typed document going on
            }
            // Another load replaces the typed document on its way.
            self->m_typedDocument.reset();
            self->m_hideLoadFinish = false;
            if (cb.loading_started != nullptr) {
                cb.loading_started(self->m_user);
            }
            break;
        case WEBKIT_LOAD_REDIRECTED:
            if (cb.redirect != nullptr) {
                cb.redirect(self->m_user, webkit_web_view_get_uri(view));
            }
            break;
        case WEBKIT_LOAD_COMMITTED:
            self->m_cachedDocument.clear();
            break;
        case WEBKIT_LOAD_FINISHED:
            self->OnLoadFinished();
            break;
    }
}

// WebKit may tell the title only after the load finished; the document told it already, and the owner
// hears it before the icon.
void WebView::OnLoadFinished() {
    if (std::exchange(m_hideLoadFinish, false)) {
        return;  // the response went on as a download: the load isn't over
    }
    m_loading = false;
    auto alive = m_alive;
    if (!m_loadFailed) {
        const char* known = webkit_web_view_get_title(m_view.get());
        std::string title = known != nullptr && known[0] != '\0' ? known : m_documentTitle;
        m_title = title;
        if (m_callbacks.title_changed != nullptr) {
            m_callbacks.title_changed(m_user, title.c_str());
        }
        if (*alive && m_callbacks.favicon_changed != nullptr) {
            std::string icon = m_favicon;
            m_callbacks.favicon_changed(m_user, icon.c_str());
        }
    }
    if (*alive && m_callbacks.loading_finished != nullptr) {
        m_callbacks.loading_finished(m_user);
    }
}

gboolean WebView::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                               WebView* self) {
    // A load stopped, replaced by another or ended by a refused navigation is no failure of the page; nor
    // is it a page loaded, with a title and an icon.
    self->m_loadFailed = true;
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
        return TRUE;
    }
    VELTO_ENGINE_INF("WebView: loading %s failed: %s (%s %d)", uri, error->message,
                     g_quark_to_string(error->domain), error->code);
    if (self->m_callbacks.loading_failed != nullptr) {
        self->m_callbacks.loading_failed(self->m_user, LoadErrorCode(error), uri != nullptr ? uri : "",
                                         error->message);
    }
    return TRUE;
}

gboolean WebView::OnTlsFailed(WebKitWebView*, const char* uri, GTlsCertificate*, GTlsCertificateFlags errors,
                              WebView* self) {
    self->m_loadFailed = true;
    VELTO_ENGINE_INF("WebView: refused the certificate of %s (flags 0x%x)", uri, errors);
    if (self->m_callbacks.loading_failed != nullptr) {
        self->m_callbacks.loading_failed(self->m_user, WEBVIEW_ERROR_TLS, uri != nullptr ? uri : "",
                                         "certificate not trusted");
    }
    return TRUE;
}

void WebView::OnProgress(WebKitWebView* view, GParamSpec*, WebView* self) {
    if (self->m_loading && self->m_callbacks.loading_progress != nullptr) {
        self->m_callbacks.loading_progress(self->m_user, webkit_web_view_get_estimated_load_progress(view));
    }
}

void WebView::OnTitle(WebKitWebView* view, GParamSpec*, WebView* self) {
    const char* title = webkit_web_view_get_title(view);
    if (title == nullptr || self->m_title == title || self->m_callbacks.title_changed == nullptr) {
        return;
    }
    self->m_title = title;
    self->m_callbacks.title_changed(self->m_user, title);
}

bool WebView::DecideNavigation(WebKitNavigationPolicyDecision* decision, bool newWindow) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri == nullptr) {
        return false;
    }
    if (!newWindow && m_apiLoadPending &&
        (type == WEBKIT_NAVIGATION_TYPE_OTHER || type == WEBKIT_NAVIGATION_TYPE_RELOAD)) {
        m_apiLoadPending = false;
        if (m_cachedDocument != uri) {
            m_pageNavigation = false;  // a document from memory keeps what brought it
        }
        return true;
    }
    std::string url = uri;  // the callback may change the request
    bool accepted = true;
    if (type == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD) {
        if (m_callbacks.history_load != nullptr) {
            accepted = m_callbacks.history_load(m_user, url.c_str());
        }
    } else if (m_callbacks.url_changed != nullptr) {
        accepted = m_callbacks.url_changed(m_user, newWindow ? WEBVIEW_NAV_NEW_WINDOW : NavigationKind(type),
                                           url.c_str());
    }
    m_pageNavigation = accepted && type != WEBKIT_NAVIGATION_TYPE_BACK_FORWARD;
    return accepted;
}

gboolean WebView::OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, WebView* self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return self->DecideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    bool apiLoad = self->m_apiLoadPending && !newWindow;
    auto alive = self->m_alive;
    bool accepted = self->DecideNavigation(navigation, newWindow);
    if (!*alive) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // Only a load of the owner's is certainly the top document's: WebKit asks here for frames as well.
    apiLoad = apiLoad && !self->m_apiLoadPending;
    if (accepted && apiLoad &&
        self->LoadCachedDocument(webkit_navigation_policy_decision_get_navigation_action(navigation))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (accepted && !Engine::NetworkEnabled()) {
        std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(
            webkit_navigation_policy_decision_get_navigation_action(navigation)));
        if (IsNetworkURI(uri.c_str())) {
            // WebKit says nothing of a navigation that never started: the owner still hears it failed.
            webkit_policy_decision_ignore(decision);
            if (self->m_callbacks.loading_failed != nullptr) {
                self->m_callbacks.loading_failed(self->m_user, WEBVIEW_ERROR_NETWORK, uri.c_str(),
                                                 "the network is off");
            }
            return TRUE;
        }
    }
    if (accepted && newWindow) {
        // A page opens no window of its own: what it asks for comes here.
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
        self->m_pageNavigation = true;
        webkit_web_view_load_request(view, webkit_navigation_action_get_request(action));
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (accepted) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

gboolean WebView::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, WebView* self) {
    const webview_callbacks& cb = self->m_callbacks;
    const char* message = webkit_script_dialog_get_message(dialog);
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            if (cb.script_alert != nullptr) {
                cb.script_alert(self->m_user, message);
            }
            break;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(
                dialog, cb.script_confirm != nullptr && cb.script_confirm(self->m_user, message));
            break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT: {
            std::string fallback = webkit_script_dialog_prompt_get_default_text(dialog);
            if (cb.script_prompt != nullptr && cb.script_prompt(self->m_user, message, fallback.c_str(), 0)) {
                webkit_script_dialog_prompt_set_text(dialog, fallback.c_str());
            }
            break;
        }
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
            break;
    }
    return TRUE;
}

void WebView::OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, WebView*) {
    if (reason == WEBKIT_WEB_PROCESS_CRASHED) {
        Engine::OnWebProcessGone("crashed");
    }
    if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) {
        Engine::OnWebProcessGone("exceeded its memory limit");
    }
}

void WebView::OnResourceLoadStarted(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest* request,
                                    WebView*) {
    if (IsNetworkURI(webkit_uri_request_get_uri(request))) {
        Engine::RunNetworkCallback();
    }
    ResponseCache::Watch(resource, webkit_uri_request_get_http_method(request));
}

bool WebView::LoadCachedDocument(WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    std::string url = webkit_uri_request_get_uri(request);
    if (url == m_cachedDocument) {
        return false;  // the cached document itself arriving
    }
    std::optional<ResponseCache::Response> cached;
    if (g_strcmp0(webkit_uri_request_get_http_method(request), "GET") == 0) {
        cached = ResponseCache::Load(url);
    }
    if (!cached) {
        return false;
    }
    const std::unique_ptr<SoupMessageHeaders, decltype(&soup_message_headers_unref)> head(
        soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE), soup_message_headers_unref);
    soup_message_headers_replace(head.get(), "Content-Type", cached->Header("Content-Type").c_str());
    std::string charset;
    const std::string mime = ContentType(head.get(), &charset);
    const char* shown = TypedDocument::ShownType(mime.c_str());
    VELTO_ENGINE_INF("WebView: %s from the cache", url.c_str());
    // Under its own URL the document keeps its origin, and what it names resolves as it would have.
    GBytes* body = g_bytes_new(cached->body.data(), cached->body.size());
    m_cachedDocument = url;
    m_apiLoadPending = true;
    webkit_web_view_load_bytes(m_view.get(), body,
                               shown != nullptr ? shown
                               : !mime.empty()  ? mime.c_str()
                                                : "text/html",
                               charset.empty() ? nullptr : charset.c_str(), url.c_str());
    g_bytes_unref(body);
    return true;
}

bool WebView::DecideResponse(WebKitResponsePolicyDecision* decision) {
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    const char* shown = TypedDocument::ShownType(webkit_uri_response_get_mime_type(response));
    const char* url = webkit_uri_response_get_uri(response);
    // Only the top document can be shown anew; WebKit asks here for frames as well, under their own URLs.
    if (shown == nullptr || url == nullptr || g_strcmp0(url, webkit_web_view_get_uri(m_view.get())) != 0) {
        return FALSE;  // WebKit's own choice
    }
    std::string charset;
    ContentType(webkit_uri_response_get_http_headers(response), &charset);
    VELTO_ENGINE_INF("WebView: %s is %s, shown as %s", url, webkit_uri_response_get_mime_type(response),
                     shown);
    m_typedDocument = std::make_unique<TypedDocument>(
        url, shown, charset, [this](bool ok, std::string body, const std::string& reason) {
            OnTypedDocument(ok, std::move(body), reason);
        });
    m_hideLoadFinish = true;
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
}

bool WebView::TakeDownload(WebKitDownload* download) {
    const char* url = webkit_uri_request_get_uri(webkit_download_get_request(download));
    if (!m_typedDocument || g_strcmp0(url, m_typedDocument->Url().c_str()) != 0) {
        return false;
    }
    m_typedDocument->Take(download);
    return true;
}

void WebView::OnTypedDocument(bool ok, std::string body, const std::string& reason) {
    std::unique_ptr<TypedDocument> document = std::move(m_typedDocument);
    if (!ok) {
        m_loadFailed = true;
        if (m_callbacks.loading_failed != nullptr) {
            auto alive = m_alive;
            m_callbacks.loading_failed(m_user, WEBVIEW_ERROR_NETWORK, document->Url().c_str(),
                                       reason.c_str());
            if (!*alive) {
                return;
            }
        }
        if (!m_hideLoadFinish) {
            OnLoadFinished();  // the interrupted load's end was the owner's
        }
        m_hideLoadFinish = false;
        return;
    }
    // Under its own URL the document keeps its origin, and what it names resolves as it would have.
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    m_cachedDocument = document->Url();
    m_apiLoadPending = true;
    m_hideLoadStart = true;
    webkit_web_view_load_bytes(m_view.get(), bytes, document->Type(),
                               document->Charset().empty() ? nullptr : document->Charset().c_str(),
                               document->Url().c_str());
    g_bytes_unref(bytes);
}

WebKitWebView* WebView::OnCreate(WebKitWebView*, WebKitNavigationAction*, WebView*) {
    return nullptr;
}
