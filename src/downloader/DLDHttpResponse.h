#pragma once

#include <cstdint>
#include <map>
#include <string>

/// The head of one HTTP response, parsed line by line as the transfer delivers it.
///
/// No lock of its own: its owner writes it on the scheduler thread and reads it under the same lock.
class DLDHttpResponse {
public:
    virtual ~DLDHttpResponse() = default;

    virtual void Reset();
    /// One NUL-terminated head line of `length` bytes, its line end included; the blank line ends the head.
    virtual void OnHeadReceived(const char* line, int length);

    bool IsHeadComplete() const { return m_headComplete; }
    void MarkHeadComplete() { m_headComplete = true; }
    /// Ends the head of a transfer that failed with `code` (0 when no response arrived).
    void MarkFailed(int32_t code) {
        m_headComplete = true;
        m_httpcode = code;
    }
    int32_t GetHttpCode() const { return m_httpcode; }
    bool IsNotSeekable() const { return m_notSeekable; }
    int64_t GetRangeStart() const { return m_rangeStart; }
    int64_t GetRangeEnd() const { return m_rangeEnd; }
    int64_t GetDownloadLength() const { return m_downloadLength; }
    /// The whole resource's size, −1 when the server gives none.
    int64_t GetContentSize() const { return m_contentSize; }
    void SetContentSize(int64_t size) { m_contentSize = size; }
    const std::map<std::string, std::string>& GetHeaders() const { return m_headers; }

protected:
    virtual bool ParseStatusLine(const char* line);
    virtual void ParseKeyAndValue(const std::string& key, const std::string& value);
    virtual void ParseKey(const std::string& key);

private:
    void ParseContentRange(const std::string& value);

    bool m_headComplete = false;
    bool m_expectStatus = true;
    bool m_notSeekable = true;
    int32_t m_httpcode = 0;
    int64_t m_rangeStart = 0;
    int64_t m_rangeEnd = 0;
    int64_t m_downloadLength = 0;  // the part sent by a 206
    int64_t m_contentSize = -1;
    std::map<std::string, std::string> m_headers;  // a repeated key keeps its last value
};
