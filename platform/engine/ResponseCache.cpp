#include "ResponseCache.h"

#include <libsoup/soup.h>
#include <string.h>

#include <memory>

#include "EngineLog.h"
#include "GObjectPtr.h"
#include "VeltoCacheStorage.h"

namespace {

constexpr int kBodyChunk = 64 * 1024;

// What describes the bytes as they travelled, or belongs to the moment they did: the stored body is the
// decoded whole, and a stored cookie would be set again by every later page.
constexpr const char* kNotStored[] = {"Content-Length", "Content-Encoding", "Transfer-Encoding", "Connection",
                                      "Keep-Alive",     "Set-Cookie",       "Set-Cookie2",       "Age"};

bool IsWeb(const char* url) {
    return url != nullptr && (g_str_has_prefix(url, "http:") || g_str_has_prefix(url, "https:"));
}

bool Stored(const char* name) {
    for (const char* skipped : kNotStored) {
        if (g_ascii_strcasecmp(name, skipped) == 0) {
            return false;
        }
    }
    return true;
}

// A partial answer is no answer to a plain GET.
bool Cacheable(unsigned status) {
    return status >= 200 && status < 300 && status != 206;
}

// Gathers what `LoadCache` delivers.
class Collector : public VeltoCacheClient {
public:
    void OnLoadStart() override {}
    void OnLoadFinish() override {}
    void OnLoadHead(const char* data, int len) override { Append(head, data, len); }
    void OnLoadBody(const char* data, int len) override { Append(body, data, len); }
    std::string head, body;

private:
    static void Append(std::string& to, const char* data, int len) {
        if (data != nullptr && len > 0) {
            to.append(data, static_cast<size_t>(len));
        }
    }
};

// A finished resource on its way to the storage while WebKit hands over its data.
struct Offer {
    GObjectPtr<WebKitWebResource> resource;
    VeltoCacheStorage* storage;
    VeltoCacheEntry* entry;
    std::string url, head;
    long long expected;  // the body's length on the wire when that is the decoded length, else -1
};

void OnData(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Offer> offer(static_cast<Offer*>(data));
    gsize size = 0;
    GError* error = nullptr;
    guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result, &size, &error);
    if (VeltoCacheStorage::GetCacheStorage() != offer->storage) {
        g_free(bytes);  // the storage went, and its entries with it
        g_clear_error(&error);
        return;
    }
    bool complete =
        bytes != nullptr && (offer->expected < 0 || static_cast<long long>(size) == offer->expected);
    if (complete) {
        offer->storage->CacheHead(offer->entry, offer->head.data(), static_cast<int>(offer->head.size()));
        for (gsize at = 0; at < size; at += kBodyChunk) {
            offer->storage->CacheBody(offer->entry, bytes + at, static_cast<int>(MIN(size - at, kBodyChunk)));
        }
    } else {
        VELTO_ENGINE_INF("ResponseCache: %s is incomplete (%s)", offer->url.c_str(),
                         error != nullptr ? error->message : "short body");
    }
    offer->storage->CacheFinish(offer->entry, !complete);
    g_free(bytes);
    g_clear_error(&error);
}

void OnFinished(WebKitWebResource* resource, gpointer data) {
    WebKitURIResponse* response = webkit_web_resource_get_response(resource);
    VeltoCacheStorage* storage = VeltoCacheStorage::GetCacheStorage();
    if (response == nullptr || storage == nullptr) {
        return;
    }
    const char* url = webkit_uri_response_get_uri(response);
    // A redirected answer belongs to another URL than the one asked for.
    if (!IsWeb(url) || g_strcmp0(url, static_cast<const char*>(data)) != 0 ||
        !Cacheable(webkit_uri_response_get_status_code(response))) {
        return;
    }
    VeltoCacheEntry* entry = nullptr;
    if (!storage->CacheStart(url, &entry) || entry == nullptr) {
        return;
    }
    ResponseCache::Response head;
    head.status = webkit_uri_response_get_status_code(response);
    head.reason = soup_status_get_phrase(head.status);
    long long expected = -1;
    if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char *name = nullptr, *value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value)) {
            if (Stored(name)) {
                head.headers.emplace_back(name, value);
            }
        }
        if (soup_message_headers_get_one(headers, "Content-Encoding") == nullptr) {
            goffset length = soup_message_headers_get_content_length(headers);
            expected = length > 0 || soup_message_headers_get_one(headers, "Content-Length") != nullptr
                           ? length
                           : -1;
        }
    }
    auto* offer = new Offer{GObjectPtr<WebKitWebResource>(WEBKIT_WEB_RESOURCE(g_object_ref(resource))),
                            storage,
                            entry,
                            url,
                            ResponseCache::HeadOf(head),
                            expected};
    webkit_web_resource_get_data(resource, nullptr, OnData, offer);
}

// The start of the next `url(...)` or `@import "..."` reference at or after `from`, or npos.
size_t FindReference(const std::string& css, size_t from) {
    for (size_t at = from; at < css.size(); ++at) {
        size_t open = std::string::npos;
        if (g_ascii_strncasecmp(css.c_str() + at, "url(", 4) == 0) {
            open = at + 4;
        } else if (g_ascii_strncasecmp(css.c_str() + at, "@import", 7) == 0) {
            open = at + 7;
        } else {
            continue;
        }
        size_t start = css.find_first_not_of(" \t\r\n", open);
        if (start == std::string::npos) {
            return std::string::npos;
        }
        bool quoted = css[start] == '"' || css[start] == '\'';
        if (quoted) {
            return start + 1;
        }
        if (css[at] == 'u' || css[at] == 'U') {
            return start;
        }
        at = start - 1;  // an @import of url(...): that one is found next
    }
    return std::string::npos;
}

void FreeURL(gpointer data, GClosure*) {
    g_free(data);
}

}  // namespace

std::string ResponseCache::Response::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (g_ascii_strcasecmp(key.c_str(), name.c_str()) == 0) {
            return value;
        }
    }
    return "";
}

bool ResponseCache::Installed() {
    return VeltoCacheStorage::GetCacheStorage() != nullptr;
}

std::optional<ResponseCache::Response> ResponseCache::Load(const std::string& url) {
    VeltoCacheStorage* storage = VeltoCacheStorage::GetCacheStorage();
    if (storage == nullptr || !IsWeb(url.c_str())) {
        return std::nullopt;
    }
    Collector collected;
    if (!storage->LoadCache(url.c_str(), &collected)) {
        return std::nullopt;
    }
    std::optional<Response> response = ParseHead(collected.head);
    if (!response || !Cacheable(response->status)) {
        VELTO_ENGINE_INF("ResponseCache: the stored head of %s is unreadable", url.c_str());
        return std::nullopt;
    }
    response->body = std::move(collected.body);
    return response;
}

void ResponseCache::Watch(WebKitWebResource* resource, const char* method) {
    const char* url = webkit_web_resource_get_uri(resource);
    if (!Installed() || g_strcmp0(method, "GET") != 0 || !IsWeb(url)) {
        return;
    }
    g_signal_connect_data(resource, "finished", G_CALLBACK(OnFinished), g_strdup(url), FreeURL,
                          static_cast<GConnectFlags>(0));
}

std::string ResponseCache::AbsoluteStyleURLs(const std::string& css, const std::string& base) {
    std::string out;
    size_t at = 0;
    while (at < css.size()) {
        size_t url = FindReference(css, at);
        if (url == std::string::npos) {
            break;
        }
        // The reference runs from `url` up to its closing quote, or to ')' or a blank when unquoted.
        char quote = css[url - 1] == '"' || css[url - 1] == '\'' ? css[url - 1] : '\0';
        size_t end = quote != '\0' ? css.find(quote, url) : css.find_first_of(") \t\r\n", url);
        if (end == std::string::npos) {
            break;
        }
        std::string reference = css.substr(url, end - url);
        out.append(css, at, url - at);
        char* absolute =
            reference.empty() || reference[0] == '#' || g_str_has_prefix(reference.c_str(), "data:")
                ? nullptr
                : g_uri_resolve_relative(base.c_str(), reference.c_str(), G_URI_FLAGS_NONE, nullptr);
        // Only what stays inside its quotes or brackets replaces the original.
        bool fits = absolute != nullptr && (quote != '\0' ? strchr(absolute, quote) == nullptr
                                                          : strpbrk(absolute, ") \t\r\n\"'") == nullptr);
        out += fits ? absolute : reference;
        g_free(absolute);
        at = end;
    }
    out.append(css, at, std::string::npos);
    return out;
}

std::string ResponseCache::HeadOf(const Response& response) {
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\n";
    for (const auto& [name, value] : response.headers) {
        // A line break inside a value would start a line of its own when read back.
        if (name.find_first_of("\r\n:") == std::string::npos &&
            value.find_first_of("\r\n") == std::string::npos) {
            head += name + ": " + value + "\n";
        }
    }
    return head;
}

std::optional<ResponseCache::Response> ResponseCache::ParseHead(const std::string& head) {
    Response response;
    size_t start = 0;
    bool first = true;
    while (start < head.size()) {
        size_t end = head.find('\n', start);
        std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? head.size() : end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (first) {
            unsigned status = 0;
            int reasonAt = 0;
            if (sscanf(line.c_str(), "HTTP/%*u.%*u %3u %n", &status, &reasonAt) < 1 || status < 100) {
                return std::nullopt;
            }
            response.status = status;
            response.reason = reasonAt > 0 ? line.substr(static_cast<size_t>(reasonAt)) : "";
            first = false;
            continue;
        }
        size_t colon = line.find(':');
        if (colon == 0 || colon == std::string::npos) {
            continue;
        }
        size_t value = line.find_first_not_of(' ', colon + 1);
        response.headers.emplace_back(line.substr(0, colon),
                                      value == std::string::npos ? "" : line.substr(value));
    }
    if (first) {
        return std::nullopt;
    }
    return response;
}
