#include "browser/DialogScript.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

/// One character of an argument: its escaped form in the script.
using Pieces = std::vector<std::string>;

/// The length of the UTF-8 sequence at `i`, 0 when it is not a well-formed one.
size_t SequenceLength(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

std::string Escape(const std::string& text, size_t i, size_t length) {
    if (length == 0) {
        return "\\uFFFD";
    }
    if (length == 3 && text.compare(i, 3, "\xE2\x80\xA8") == 0) {
        return "\\u2028";
    }
    if (length == 3 && text.compare(i, 3, "\xE2\x80\xA9") == 0) {
        return "\\u2029";
    }
    if (length > 1) {
        return text.substr(i, length);
    }
    const char c = text[i];
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        default:
            break;
    }
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
        char escaped[8];
        snprintf(escaped, sizeof(escaped), "\\u%04X", static_cast<unsigned>(static_cast<uint8_t>(c)));
        return escaped;
    }
    return std::string(1, c);
}

Pieces Split(const std::string& text) {
    Pieces pieces;
    for (size_t i = 0; i < text.size();) {
        const size_t length = SequenceLength(text, i);
        pieces.push_back(Escape(text, i, length));
        i += std::max<size_t>(length, 1);
    }
    return pieces;
}

size_t Length(const Pieces& pieces) {
    size_t length = 0;
    for (const std::string& piece : pieces) {
        length += piece.size();
    }
    return length;
}

}  // namespace

std::string DialogScript::Call(const std::string& function, const std::vector<std::string>& args,
                               size_t limit) {
    // function + "(" + a quoted argument each + ", " between them + ");"
    const size_t frame = function.size() + 3 + 2 * args.size() + (args.empty() ? 0 : 2 * (args.size() - 1));
    if (frame > limit) {
        return std::string();
    }
    std::vector<Pieces> escaped;
    std::vector<size_t> lengths;
    size_t total = frame;
    for (const std::string& arg : args) {
        escaped.push_back(Split(arg));
        lengths.push_back(Length(escaped.back()));
        total += lengths.back();
    }
    while (total > limit) {
        const size_t longest =
            static_cast<size_t>(std::max_element(lengths.begin(), lengths.end()) - lengths.begin());
        const size_t cut = escaped[longest].back().size();
        escaped[longest].pop_back();
        lengths[longest] -= cut;
        total -= cut;
    }
    std::string script = function + "(";
    for (size_t i = 0; i < escaped.size(); ++i) {
        script += i == 0 ? "\"" : ", \"";
        for (const std::string& piece : escaped[i]) {
            script += piece;
        }
        script += "\"";
    }
    script += ");";
    return script;
}
