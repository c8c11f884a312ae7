#pragma once

#include <libsoup/soup.h>
#include <wpe/webkit.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GObjectPtr.h"
#include "ResponseCache.h"

class Engine;

/// Lets the script patcher change scripts of http and https pages before they run, and answers a page's
/// requests that the cache storage holds. WebKit's own http scheme can't be taken over, so such a request
/// leaves the page under a one-time URL of our scheme. For a patch its handler fetches the original
/// itself, with certificates verified, and answers the changed text; it asks as the page would have: with
/// the page's cookies, user agent and referrer. A cached answer comes from the storage, patched as well,
/// and carries the cross-origin rights that the network's answer gave the page: its own origin's, or
/// those that the stored headers grant. Nothing else is diverted.
class RequestDiversion {
public:
    explicit RequestDiversion(Engine& engine);

    /// The URL to load instead of `url`, which `page` (the requesting document's URL) asks for, or "".
    std::string Divert(uint64_t pageId, const std::string& url, const std::string& page,
                       const std::string& method);

private:
    struct Pending {
        uint64_t pageId;
        std::string url;
        std::string document;  // the URL of the document that asked for it
        std::vector<std::pair<std::string, std::string>> replacements;
        std::optional<ResponseCache::Response> cached;
        uint64_t serial;  // the order of diverting
    };
    struct Fetch;

    static void AnswerCached(WebKitURISchemeRequest* request, Pending& pending);
    static void OnRequest(WebKitURISchemeRequest* request, gpointer data);
    static void OnCookies(GObject* source, GAsyncResult* result, gpointer data);
    static void OnFetched(GObject* source, GAsyncResult* result, gpointer data);

    Engine& m_engine;
    GObjectPtr<SoupSession> m_session;
    std::map<std::string, Pending> m_pending;  // by token
    uint64_t m_serial = 0;
};
