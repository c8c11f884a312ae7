#include "downloader/DLDHttpResponse.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"

VELTO_LOG_MODULE("dldhttp");

namespace {

constexpr int kPartialContent = 206;

bool IsSuccess(int32_t code) {
    return code >= 200 && code <= 299;
}

// Header names are case-insensitive, and HTTP/2 sends them in lower case.
bool SameKey(const std::string& key, const char* name) {
    return strcasecmp(key.c_str(), name) == 0;
}

}  // namespace

void DLDHttpResponse::Reset() {
    m_headComplete = false;
    m_expectStatus = true;
    m_notSeekable = true;
    m_httpcode = 0;
    m_rangeStart = 0;
    m_rangeEnd = 0;
    m_downloadLength = 0;
    m_contentSize = -1;
    m_headers.clear();
}

void DLDHttpResponse::OnHeadReceived(const char* line, int length) {
    if (length <= 0 || line == nullptr || *line == '\0' || strcmp(line, "\r\n") == 0) {
        m_headComplete = true;
        if (IsSuccess(m_httpcode)) {
            VLOG_OUT("Seekable(%d), Range(%lld-%lld), DownloadLength(%lld), ContentSize(%lld)\n",
                     m_notSeekable ? 0 : 1, static_cast<long long>(m_rangeStart),
                     static_cast<long long>(m_rangeEnd), static_cast<long long>(m_downloadLength),
                     static_cast<long long>(m_contentSize));
        }
        return;
    }
    size_t size = static_cast<size_t>(length);
    while (size > 0 && (line[size - 1] == '\r' || line[size - 1] == '\n')) {
        --size;
    }
    if (size == 0) {
        return;
    }
    if (m_headComplete) {
        // The head after a redirect or after an interim 1xx head.
        Reset();
    }
    const std::string text(line, size);
    if (m_expectStatus) {
        ParseStatusLine(text.c_str());
        m_expectStatus = false;
        VLOG_DBG("HttpCode: %d\n", m_httpcode);
        return;
    }
    size_t begin = 0;
    while (begin < text.size() && isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    if (begin == text.size()) {
        return;
    }
    const size_t colon = text.find(':', begin);
    if (colon == std::string::npos) {
        ParseKey(text.substr(begin));
        return;
    }
    size_t value = colon + 1;
    while (value < text.size() && isspace(static_cast<unsigned char>(text[value]))) {
        ++value;
    }
    ParseKeyAndValue(text.substr(begin, colon - begin), text.substr(value));
}

bool DLDHttpResponse::ParseStatusLine(const char* line) {
    const char* p = line;
    while (*p != '\0' && !isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
    while (*p != '\0' && isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
    m_httpcode = static_cast<int32_t>(strtol(p, nullptr, 10));
    return m_httpcode > 0;
}

void DLDHttpResponse::ParseContentRange(const std::string& value) {
    static constexpr char kUnit[] = "bytes ";
    constexpr size_t kUnitLength = sizeof(kUnit) - 1;
    if (value.compare(0, kUnitLength, kUnit) != 0) {
        return;
    }
    const char* text = value.c_str() + kUnitLength;
    m_rangeStart = strtoll(text, nullptr, 10);
    const char* dash = strchr(text, '-');
    if (dash != nullptr && dash[1] != '\0') {
        m_rangeEnd = strtoll(dash + 1, nullptr, 10);
    }
    const char* slash = strchr(text, '/');
    if (slash != nullptr) {
        // "*" is a total the server doesn't know.
        m_contentSize = isdigit(static_cast<unsigned char>(slash[1])) ? strtoll(slash + 1, nullptr, 10) : -1;
    }
    m_notSeekable = false;
}

void DLDHttpResponse::ParseKeyAndValue(const std::string& key, const std::string& value) {
    if (SameKey(key, "Accept-Ranges")) {
        m_notSeekable = value != "bytes";
    } else if (SameKey(key, "Content-Length")) {
        const int64_t length = strtoll(value.c_str(), nullptr, 10);
        if (m_httpcode == kPartialContent) {
            m_downloadLength = length;
            m_notSeekable = false;
        } else {
            m_contentSize = length;
        }
    } else if (SameKey(key, "Content-Range") && m_httpcode == kPartialContent) {
        ParseContentRange(value);
    }
    VLOG_DBG("DLDHttpResponse::Append(%s:%s)\n", key.c_str(), value.c_str());
    m_headers[key] = value;
}

void DLDHttpResponse::ParseKey(const std::string& key) {
    VLOG_DBG("DLDHttpResponse::Append(%s:%s)\n", key.c_str(), "");
    m_headers[key] = std::string();
}
