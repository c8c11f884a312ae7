#pragma once

/// One 512-byte record of the URL store: magic, time, title, icon and URL, little-endian.

#include <array>
#include <cstdint>
#include <string>

class URLRecord {
public:
    static constexpr size_t kSize = 512;
    static constexpr uint32_t kMagic = 0x55AA55AA;
    static constexpr size_t kTitle = 96;  // field sizes, the last byte of each always zero
    static constexpr size_t kIcon = 144;
    static constexpr size_t kUrl = 256;

    URLRecord() { m_bytes.fill(0); }

    /// A text that doesn't fit its field is cut to fit, before the first character that would not fit whole.
    void Fill(int64_t time, const std::string& title, const std::string& icon, const std::string& url);
    /// The magic, and every field ends in a zero byte.
    bool IsValid() const;
    bool HasMagic() const;
    int64_t GetTime() const;
    /// The texts here and in the forms below are valid UTF-8: a byte of a field that starts no character
    /// comes out as U+FFFD.
    void GetFields(int64_t& time, std::string& title, std::string& icon, std::string& url) const;
    /// {"time":…,"title":"…","icon":"…","url":"…"}
    std::string ToJSON() const;
    /// The template with its conversions replaced, in order, by the time, title, icon and URL; "%%" is one
    /// percent sign, conversions after the fourth give nothing; at most 1023 bytes, cut at a character. The
    /// template is the page's: it is never handed to printf.
    std::string Format(const std::string& format) const;

    uint8_t* Data() { return m_bytes.data(); }
    const uint8_t* Data() const { return m_bytes.data(); }

private:
    static constexpr size_t kTimeOffset = 4;
    static constexpr size_t kTitleOffset = 16;
    static constexpr size_t kIconOffset = 112;
    static constexpr size_t kUrlOffset = 256;

    std::string Text(size_t offset, size_t size) const;

    std::array<uint8_t, kSize> m_bytes;
};
