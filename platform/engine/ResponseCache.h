#pragma once

#include <wpe/webkit.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

/// The engine's side of the disk cache that the application installs (`VeltoCacheStorage`). A response
/// that the storage holds is served from it, whether or not the network answers; a complete, successful
/// GET response that WebKit fetched is offered to it once the resource finished. The storage decides
/// which URLs it keeps. Main loop only.
class ResponseCache {
public:
    struct Response {
        unsigned status = 0;
        std::string reason;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;

        /// The value of header `name`, matched in any case, or "".
        std::string Header(const std::string& name) const;
    };

    /// Whether a storage is installed.
    static bool Installed();
    /// The cached response to a GET of `url`, when the storage has a sound one.
    static std::optional<Response> Load(const std::string& url);
    /// Offers `resource` to the storage when it has finished as a complete, successful answer to `method`.
    static void Watch(WebKitWebResource* resource, const char* method);

    /// A style sheet's text with its relative URLs made absolute against `base`, so that a sheet served
    /// under another URL still reaches what it names.
    static std::string AbsoluteStyleURLs(const std::string& css, const std::string& base);
    /// The head lines that `response` is stored as, and back.
    static std::string HeadOf(const Response& response);
    static std::optional<Response> ParseHead(const std::string& head);
};
