#include "cache/CacheIndex.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

namespace {

constexpr uint64_t kFnvPrime = 1099511628211ull;
constexpr size_t kDigestDigits = 16;

// Decimal digits only, no sign, no blank: strtoull would take a leading minus and blanks.
bool ParseLength(const std::string& text, size_t& at, uint64_t& value) {
    const size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        const uint64_t digit = static_cast<uint64_t>(text[at] - '0');
        if (value > (UINT64_MAX - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
        ++at;
    }
    return at > start;
}

bool ParseDigest(const std::string& text, size_t& at, uint64_t& value) {
    if (text.size() - at < kDigestDigits) {
        return false;
    }
    value = 0;
    for (size_t end = at + kDigestDigits; at < end; ++at) {
        const char c = text[at];
        const int nibble = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (nibble < 0) {
            return false;
        }
        value = (value << 4) | static_cast<uint64_t>(nibble);
    }
    return true;
}

bool Expect(const std::string& text, size_t& at, char c) {
    if (at >= text.size() || text[at] != c) {
        return false;
    }
    ++at;
    return true;
}

}  // namespace

void CacheDigest::Add(const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i) {
        m_value = (m_value ^ bytes[i]) * kFnvPrime;
    }
}

std::string CacheIndex::Encode() const {
    char line[96];
    snprintf(line, sizeof(line), "\n%" PRIu64 " %" PRIu64 " %016" PRIx64 " %016" PRIx64 "\n", headLength,
             bodyLength, headDigest, bodyDigest);
    return url + line;
}

bool CacheIndex::Decode(const std::string& text, CacheIndex& index) {
    const size_t end = text.find('\n');
    if (end == std::string::npos) {
        return false;
    }
    CacheIndex decoded;
    decoded.url = text.substr(0, end);
    size_t at = end + 1;
    if (!ParseLength(text, at, decoded.headLength) || !Expect(text, at, ' ') ||
        !ParseLength(text, at, decoded.bodyLength) || !Expect(text, at, ' ') ||
        !ParseDigest(text, at, decoded.headDigest) || !Expect(text, at, ' ') ||
        !ParseDigest(text, at, decoded.bodyDigest) || !Expect(text, at, '\n') || at != text.size()) {
        return false;
    }
    index = std::move(decoded);
    return true;
}
