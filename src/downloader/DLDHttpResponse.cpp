#include "downloader/DLDHttpResponse.h"

#include <strings.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"

VELTO_LOG_MODULE("dldhttp");

namespace {

constexpr int kPartialContent = 206;

bool IsSuccess(int32_t code) {
    return code >= 200 && code <= 299;
}

constexpr int32_t kLowestStatus = 100;
constexpr int32_t kHighestStatus = 999;

std::string_view WithoutTrailingSpace(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Header names are case-insensitive, and HTTP/2 sends them in lower case.
bool SameKey(const std::string& key, const char* name) {
    return strcasecmp(key.c_str(), name) == 0;
}

}  // namespace

std::string DLDHttpResponse::MediaType(std::string_view contentType) {
    std::string type(contentType.substr(0, contentType.find(';')));
    type.erase(type.find_last_not_of(" \t") + 1);
    type.erase(0, type.find_first_not_of(" \t"));
    for (char& c : type) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return type;
}

bool DLDHttpResponse::ParseLength(std::string_view text, int64_t& length) {
    // from_chars would take a sign, and strtoll white space, a sign and trailing junk.
    if (text.empty() || !isdigit(static_cast<unsigned char>(text.front()))) {
        return false;
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > kMaxLength) {
        return false;
    }
    length = value;
    return true;
}

bool DLDHttpResponse::ParseContentRange(std::string_view value, ContentRange& range) {
    constexpr std::string_view kUnit = "bytes ";
    if (value.substr(0, kUnit.size()) != kUnit) {
        return false;
    }
    value.remove_prefix(kUnit.size());
    const size_t dash = value.find('-');
    const size_t slash = value.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) {
        return false;
    }
    ContentRange parsed;
    const std::string_view total = value.substr(slash + 1);
    if (!ParseLength(value.substr(0, dash), parsed.first) ||
        !ParseLength(value.substr(dash + 1, slash - dash - 1), parsed.last) || parsed.last < parsed.first) {
        return false;
    }
    if (total != "*" && (!ParseLength(total, parsed.total) || parsed.last >= parsed.total)) {
        return false;
    }
    range = parsed;
    return true;
}

int64_t DLDHttpResponse::GetPromisedEnd() const {
    if (m_encoded) {
        return -1;
    }
    if (m_httpcode == kPartialContent) {
        return m_hasRange ? m_rangeEnd + 1 : -1;
    }
    return m_hasLength ? m_length : -1;
}

void DLDHttpResponse::Reset() {
    m_headComplete = false;
    m_expectStatus = true;
    m_notSeekable = true;
    m_hasRange = false;
    m_hasLength = false;
    m_encoded = false;
    m_fault = nullptr;
    m_length = -1;
    m_httpcode = 0;
    m_rangeStart = 0;
    m_rangeEnd = 0;
    m_downloadLength = 0;
    m_contentSize = -1;
    m_headers.clear();
}

void DLDHttpResponse::OnHeadReceived(const char* line, int length) {
    // Only `length` bytes are read: a transfer's head lines need not end in a NUL.
    if (line == nullptr || length <= 0) {
        length = 0;
    } else {
        length = static_cast<int>(strnlen(line, static_cast<size_t>(length)));
    }
    if (length == 0 || std::string_view(line, static_cast<size_t>(length)) == "\r\n") {
        m_headComplete = true;
        if (m_encoded) {
            // Its lengths are those of the encoding, not of the decoded bytes that the transfer hands over.
            m_contentSize = -1;
        }
        if (IsSuccess(m_httpcode)) {
            CheckHead();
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
    const long code = strtol(p, nullptr, 10);
    m_httpcode = code >= kLowestStatus && code <= kHighestStatus ? static_cast<int32_t>(code) : 0;
    return m_httpcode > 0;
}

void DLDHttpResponse::TakeLength(const std::string& value) {
    int64_t length = 0;
    if (!ParseLength(WithoutTrailingSpace(value), length)) {
        VLOG_ERR("Content-Length is no length: %s\n", value.c_str());
        m_fault = "a Content-Length that is no length";
        return;
    }
    if (m_hasLength && length != m_length) {
        VLOG_ERR("Content-Length %lld after %lld\n", static_cast<long long>(length),
                 static_cast<long long>(m_length));
        m_fault = "two different Content-Lengths";
    }
    m_hasLength = true;
    m_length = length;
    if (m_httpcode == kPartialContent) {
        m_downloadLength = length;
        m_notSeekable = false;
    } else {
        m_contentSize = length;
    }
}

void DLDHttpResponse::TakeContentRange(const std::string& value) {
    ContentRange range;
    if (!ParseContentRange(WithoutTrailingSpace(value), range)) {
        VLOG_ERR("Content-Range is no range: %s\n", value.c_str());
        m_fault = "a Content-Range that is no range";
        m_hasRange = false;
        return;
    }
    m_hasRange = true;
    m_rangeStart = range.first;
    m_rangeEnd = range.last;
    m_contentSize = range.total;
    m_notSeekable = false;
}

// Once the head of a successful response is complete: what its body will be must add up.
void DLDHttpResponse::CheckHead() {
    if (m_fault != nullptr || m_httpcode != kPartialContent) {
        return;
    }
    if (!m_hasRange) {
        m_fault = "a 206 without a Content-Range";
    } else if (m_hasLength && m_length != m_rangeEnd - m_rangeStart + 1) {
        m_fault = "a Content-Length that isn't its Content-Range's";
    }
    if (m_fault != nullptr) {
        VLOG_ERR("Malformed head: %s\n", m_fault);
    }
}

void DLDHttpResponse::ParseKeyAndValue(const std::string& key, const std::string& value) {
    if (SameKey(key, "Accept-Ranges")) {
        m_notSeekable = value != "bytes";
    } else if (SameKey(key, "Content-Encoding")) {
        m_encoded = strcasecmp(value.c_str(), "identity") != 0;
    } else if (SameKey(key, "Content-Length")) {
        TakeLength(value);
    } else if (SameKey(key, "Content-Range") && m_httpcode == kPartialContent) {
        TakeContentRange(value);
    }
    VLOG_DBG("DLDHttpResponse::Append(%s:%s)\n", key.c_str(), value.c_str());
    m_headers[key] = value;
}

void DLDHttpResponse::ParseKey(const std::string& key) {
    VLOG_DBG("DLDHttpResponse::Append(%s:%s)\n", key.c_str(), "");
    m_headers[key] = std::string();
}
