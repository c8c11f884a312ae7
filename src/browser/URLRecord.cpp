#include "browser/URLRecord.h"

#include <cstdio>
#include <cstring>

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

bool IsConversionLetter(char c) {
    return strchr("diouxXeEfFgGaAcspn", c) != nullptr;
}

}  // namespace

bool URLRecord::Fill(int64_t time, const std::string& title, const std::string& icon,
                     const std::string& url) {
    if (title.size() >= kTitle || icon.size() >= kIcon || url.size() >= kUrl) {
        return false;
    }
    m_bytes.fill(0);
    PutLittle(m_bytes.data(), kMagic, 4);
    PutLittle(m_bytes.data() + kTimeOffset, static_cast<uint64_t>(time), 8);
    memcpy(m_bytes.data() + kTitleOffset, title.data(), title.size());
    memcpy(m_bytes.data() + kIconOffset, icon.data(), icon.size());
    memcpy(m_bytes.data() + kUrlOffset, url.data(), url.size());
    return true;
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
    return std::string(start, strnlen(start, size));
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
    if (out.size() > kMaxFormatted) {
        out.resize(kMaxFormatted);
    }
    return out;
}
