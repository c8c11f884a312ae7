#pragma once

#include <libsoup/soup.h>
#include <wpe/webkit.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GObjectPtr.h"

class Engine;

/// Lets the script patcher change scripts of http and https pages before they run. WebKit's own http
/// scheme can't be taken over, so a request that the patcher wants to change leaves the page under a
/// one-time URL of our scheme; its handler fetches the original itself, with certificates verified, and
/// answers the changed text. It asks as the page would have: with the page's cookies, user agent and
/// referrer. Nothing else is diverted. The scheme answers no fetch or XHR of a page, so a page reads
/// through it nothing it could not have run anyway.
class RequestDiversion {
public:
    explicit RequestDiversion(Engine& engine);

    /// The URL to load instead of `url`, which `page` (the requesting document's URL) asks for, or "".
    std::string Divert(uint64_t pageId, const std::string& url, const std::string& page);

private:
    struct Pending {
        uint64_t pageId;
        std::string url;
        std::string document;  // the URL of the document that asked for it
        std::vector<std::pair<std::string, std::string>> replacements;
    };
    struct Fetch;

    static void OnRequest(WebKitURISchemeRequest* request, gpointer data);
    static void OnCookies(GObject* source, GAsyncResult* result, gpointer data);
    static void OnFetched(GObject* source, GAsyncResult* result, gpointer data);

    Engine& m_engine;
    GObjectPtr<SoupSession> m_session;
    std::map<std::string, Pending> m_pending;  // by token
};
