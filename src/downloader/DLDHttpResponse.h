#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

/// The head of one HTTP response, parsed line by line as the transfer delivers it.
///
/// No lock of its own: its owner writes it on the scheduler thread and reads it under the same lock.
class DLDHttpResponse {
public:
    /// The numbers of a `Content-Range` value; `total` is −1 where the server wrote "*".
    struct ContentRange {
        int64_t first = 0;
        int64_t last = 0;
        int64_t total = -1;
    };
    /// The largest length or offset a head may give: the sum of two of them still fits in 64 bits.
    static constexpr int64_t kMaxLength = int64_t{1} << 62;

    /// A length: decimal digits only, at most `kMaxLength`. False leaves `length` unchanged.
    static bool ParseLength(std::string_view text, int64_t& length);
    /// "bytes first-last/total" or "bytes first-last/*", with first <= last (< total). False for
    /// anything else, which is no range at all, and leaves `range` unchanged.
    static bool ParseContentRange(std::string_view value, ContentRange& range);
    /// The media type of a Content-Type value: in lower case, without its parameters and spaces.
    static std::string MediaType(std::string_view contentType);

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
    /// A 206 that gave a well-formed `Content-Range`; without one the start of its body is unknown.
    bool HasRange() const { return m_hasRange; }
    int64_t GetRangeStart() const { return m_rangeStart; }
    int64_t GetRangeEnd() const { return m_rangeEnd; }
    int64_t GetDownloadLength() const { return m_downloadLength; }
    /// The whole resource's size, −1 when the server gives none or only that of an encoding.
    int64_t GetContentSize() const { return m_contentSize; }
    void SetContentSize(int64_t size) { m_contentSize = size; }
    const std::map<std::string, std::string>& GetHeaders() const { return m_headers; }
    /// Why the head of a successful response can't be trusted (a length that is no number, two lengths,
    /// a 206 without a usable range or whose length isn't its range's); null when it can.
    const char* GetFault() const { return m_fault; }
    /// One past the last body byte the response promises, −1 when it promises no end. The lengths of an
    /// encoded body are those of its encoding, not of the bytes the transfer hands over: no end then.
    int64_t GetPromisedEnd() const;

protected:
    virtual bool ParseStatusLine(const char* line);
    virtual void ParseKeyAndValue(const std::string& key, const std::string& value);
    virtual void ParseKey(const std::string& key);

private:
    void TakeLength(const std::string& value);
    void TakeContentRange(const std::string& value);
    void CheckHead();

    bool m_headComplete = false;
    bool m_expectStatus = true;
    bool m_notSeekable = true;
    bool m_hasRange = false;
    bool m_hasLength = false;
    bool m_encoded = false;         // a Content-Encoding other than identity
    const char* m_fault = nullptr;  // a static text
    int32_t m_httpcode = 0;
    int64_t m_rangeStart = 0;
    int64_t m_rangeEnd = 0;
    int64_t m_length = -1;         // the last Content-Length, −1 without one
    int64_t m_downloadLength = 0;  // the part sent by a 206
    int64_t m_contentSize = -1;
    std::map<std::string, std::string> m_headers;  // a repeated key keeps its last value
};
