#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/// What a download task asks for. Filled by the task's owner before the task starts and read by the curl
/// session on the scheduler thread when the transfer begins; unchanged while the task runs.
class DLDHttpRequest {
public:
    using CookieVisitor = void (*)(void* user, const std::string& key, const std::string& value);

    virtual ~DLDHttpRequest() = default;

    /// Calls `visitor` once per cookie, in key order; nothing for a null visitor.
    virtual void VisitCookies(CookieVisitor visitor, void* user) const;

    void SetVerbose(int32_t verbose) { m_verbose = verbose; }
    /// Byte positions, inclusive; an end of 0 with a start above 0 means to the end of the resource.
    void SetRange(int64_t start, int64_t end) {
        m_rangeStart = start;
        m_rangeEnd = end;
        m_hasRange = true;
    }
    void SetURL(const std::string& url) { m_url = url; }

    int32_t m_verbose = 0;  // above 0 asks for a transfer trace
    bool m_hasRange = false;
    bool m_noBody = false;  // the head only: range, method and body are then ignored
    int64_t m_rangeStart = 0;
    int64_t m_rangeEnd = 0;
    uint32_t m_blockSize = 0;  // the most body bytes handed over at once; 0 for the session's default
    std::string m_url;
    std::string m_method;      // empty: the session's default (GET)
    std::string m_userAgent;   // empty: the session's default agent
    std::vector<char> m_body;  // sent by POST and PUT
    std::map<std::string, std::string> m_headers;
    std::map<std::string, std::string> m_cookies;
};
