#include "browser/URLRecord.h"

#include <glib.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kMaxFormatted = 1023;

void PutLittle(uint8_t* at, uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint64_t GetLittle(const uint8_t* at, size_t bytes) {
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i) {
        value |= static_cast<uint64_t>(at[i]) << (8 * i);
    }
    return value;
}

void AppendJsonString(std::string& out, const std::string& text) {
    out += '"';
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// At most `size` bytes of the text, cut before a character that would not fit whole.
std::string CutAtCharacter(const std::string& text, size_t size) {
    if (text.size() <= size) {
        return text;
    }
    size_t end = size;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

// Whatever another program, a cut or a damaged disk left in a field, a page gets valid UTF-8: a byte that
// starts no character becomes U+FFFD.
std::string ValidText(const char* start, size_t length) {
    if (g_utf8_validate(start, static_cast<gssize>(length), nullptr)) {
        return std::string(start, length);
    }
    const std::unique_ptr<gchar, decltype(&g_free)> valid(
        g_utf8_make_valid(start, static_cast<gssize>(length)), g_free);
    return valid.get();
}

bool IsConversionLetter(char c) {
    return strchr("diouxXeEfFgGaAcspn", c) != nullptr;
}

}  // namespace

void URLRecord::Fill(int64_t time, const std::string& title, const std::string& icon,
                     const std::string& url) {
    const std::string titleField = CutAtCharacter(title, kTitle - 1);
    const std::string iconField = CutAtCharacter(icon, kIcon - 1);
    const std::string urlField = CutAtCharacter(url, kUrl - 1);
    m_bytes.fill(0);
    PutLittle(m_bytes.data(), kMagic, 4);
    PutLittle(m_bytes.data() + kTimeOffset, static_cast<uint64_t>(time), 8);
    memcpy(m_bytes.data() + kTitleOffset, titleField.data(), titleField.size());
    memcpy(m_bytes.data() + kIconOffset, iconField.data(), iconField.size());
    memcpy(m_bytes.data() + kUrlOffset, urlField.data(), urlField.size());
}

bool URLRecord::HasMagic() const {
    return GetLittle(m_bytes.data(), 4) == kMagic;
}

bool URLRecord::IsValid() const {
    return HasMagic() && m_bytes[kTitleOffset + kTitle - 1] == 0 && m_bytes[kIconOffset + kIcon - 1] == 0 &&
           m_bytes[kUrlOffset + kUrl - 1] == 0;
}

int64_t URLRecord::GetTime() const {
    return static_cast<int64_t>(GetLittle(m_bytes.data() + kTimeOffset, 8));
}

std::string URLRecord::Text(size_t offset, size_t size) const {
    const char* start = reinterpret_cast<const char*>(m_bytes.data() + offset);
    return ValidText(start, strnlen(start, size));
}

void URLRecord::GetFields(int64_t& time, std::string& title, std::string& icon, std::string& url) const {
    time = GetTime();
    title = Text(kTitleOffset, kTitle);
    icon = Text(kIconOffset, kIcon);
    url = Text(kUrlOffset, kUrl);
}

std::string URLRecord::ToJSON() const {
    std::string json = "{\"time\":" + std::to_string(static_cast<uint64_t>(GetTime())) + ",\"title\":";
    AppendJsonString(json, Text(kTitleOffset, kTitle));
    json += ",\"icon\":";
    AppendJsonString(json, Text(kIconOffset, kIcon));
    json += ",\"url\":";
    AppendJsonString(json, Text(kUrlOffset, kUrl));
    json += '}';
    return json;
}

std::string URLRecord::Format(const std::string& format) const {
    const std::string fields[] = {std::to_string(static_cast<uint64_t>(GetTime())),
                                  Text(kTitleOffset, kTitle), Text(kIconOffset, kIcon),
                                  Text(kUrlOffset, kUrl)};
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size() && out.size() < kMaxFormatted; ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // A conversion: flags, width, precision and length up to its letter.
        size_t end = i + 1;
        while (end < format.size() && !IsConversionLetter(format[end])) {
            ++end;
        }
        if (next < std::size(fields)) {
            out += fields[next];
        }
        ++next;
        i = end;
    }
    return CutAtCharacter(out, kMaxFormatted);
}
