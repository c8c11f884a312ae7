#include "web/VTPageKeyMapper.h"

#include <array>

#include "base/Log.h"

VELTO_LOG_MODULE("vtpage");

namespace {

constexpr int32_t VT_RAW_NONE = 0;
constexpr int kImeFirst = WEBVIEW_IME_LEFT;
constexpr int kImeLast = WEBVIEW_IME_INSERT;

// A text of up to three UTF-8 bytes and its terminator, held in the entry.
struct KeyText {
    char bytes[4] = {0, 0, 0, 0};
};

constexpr KeyText Utf8(uint32_t code) {
    KeyText text;
    if (code < 0x80) {
        text.bytes[0] = static_cast<char>(code);
    } else if (code < 0x800) {
        text.bytes[0] = static_cast<char>(0xC0 | (code >> 6));
        text.bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text.bytes[0] = static_cast<char>(0xE0 | (code >> 12));
        text.bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text.bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

struct SpecialKey {
    int32_t raw_symbol;
    int32_t keyCode;
    KeyText text;
};

// The text of a key is the character of its key code, but for the few keys that type nothing or ESC.
constexpr SpecialKey Key(int32_t symbol, int32_t code) {
    return {symbol, code, Utf8(static_cast<uint32_t>(code))};
}
constexpr SpecialKey Silent(int32_t symbol, int32_t code) {
    return {symbol, code, KeyText()};
}
constexpr SpecialKey Escape(int32_t symbol, int32_t code) {
    return {symbol, code, Utf8(0x1B)};
}

constexpr SpecialKey special_keymap[] = {
    Key(0xF000, 37),     Key(0xF001, 39),     Key(0xF002, 38),     Key(0xF003, 40),  Key(0xF004, 45),
    Key(0xF005, 36),     Key(0xF006, 35),     Key(0xF007, 33),     Key(0xF008, 34),  Key(0xF009, 154),
    Key(0xF00A, 19),     Key(0xF00B, 13),     Key(0xF00C, 13),     Key(0xF00D, 13),  Key(0xF00E, 12),
    Key(0xF00F, 409),    Key(0xF010, 409),    Silent(0xF012, 462), Key(0xF013, 156), Key(0xF014, 457),
    Key(0xF01B, 458),    Key(0xF020, 460),    Key(0xF023, 31),     Key(0xF032, 459), Silent(0xF042, 403),
    Silent(0xF043, 404), Silent(0xF044, 405), Silent(0xF045, 406), Key(0xF046, 427), Key(0xF047, 428),
    Key(0xF048, 461),    Key(0xF049, 424),    Key(0xF04A, 422),    Key(0xF04B, 423), Key(0xF04C, 447),
    Key(0xF04D, 448),    Key(0xF04E, 449),    Key(0xF050, 463),    Key(0xF051, 415), Key(0xF052, 413),
    Key(0xF056, 416),    Key(0xF057, 414),    Key(0xF059, 412),    Key(0xF05A, 417), Key(0xF05B, 424),
    Key(0xF05C, 425),    Key(0xF05D, 422),    Key(0xF061, 413),    Key(0xF062, 27),  Key(0xF101, 112),
    Key(0xF102, 113),    Key(0xF103, 114),    Key(0xF104, 115),    Key(0xF105, 116), Key(0xF106, 117),
    Key(0xF107, 118),    Key(0xF108, 119),    Key(0xF109, 120),    Key(0xF10A, 121), Key(0xF10B, 122),
    Key(0xF10C, 123),    Escape(0xF500, 890), Escape(0xF501, 219), Key(0xF550, 461),
};
static_assert(std::size(special_keymap) == 64);

struct AsciiKey {
    int32_t raw_symbol = VT_RAW_NONE;
    int32_t keyCode = 0;
    char text[2] = {0, 0};
};

constexpr int ascii_keymap_size = 128;

struct Punctuation {
    char character;
    int32_t keyCode;
};

constexpr Punctuation kPunctuation[] = {
    {'!', 49},  {'@', 50},  {'#', 51},   {'$', 52},  {'%', 53},  {'&', 54},  {'^', 54},  {'(', 57},
    {')', 48},  {'*', 56},  {':', 186},  {';', 186}, {'+', 187}, {'=', 187}, {',', 188}, {'<', 188},
    {'-', 189}, {'_', 189}, {'.', 190},  {'>', 190}, {'/', 191}, {'?', 191}, {'`', 192}, {'~', 192},
    {'[', 219}, {'{', 219}, {'\\', 220}, {'|', 220}, {']', 221}, {'}', 221}, {'"', 222}, {'\'', 222},
};

using AsciiKeymap = std::array<AsciiKey, ascii_keymap_size>;

AsciiKeymap BuildAsciiKeymap() {
    AsciiKeymap map{};
    auto self = [&map](int index, int32_t code) {
        map[index].raw_symbol = index;
        map[index].keyCode = code;
        map[index].text[0] = static_cast<char>(index);
    };
    for (int c = 'A'; c <= 'Z'; ++c) {
        self(c, c);
        self(c - 'A' + 'a', c);
    }
    for (int c = '0'; c <= '9'; ++c) {
        self(c, c);
    }
    self(' ', 32);
    self(127, 127);
    for (int c : {8, 9, 13, 27}) {
        self(c, c);
    }
    map[24].raw_symbol = 24;
    map[24].keyCode = 24;
    for (int c = 1; c <= 7; ++c) {
        map[c].keyCode = c;
    }
    for (const Punctuation& p : kPunctuation) {
        self(p.character, p.keyCode);
    }
    return map;
}

const AsciiKeymap& ascii_keymap() {
    static const AsciiKeymap map = BuildAsciiKeymap();
    return map;
}

bool MapASCII(int idx, webview_key_input_t* out) {
    const AsciiKeymap& map = ascii_keymap();
    VT_ASSERT(idx < ascii_keymap_size);
    VT_ASSERT((map[idx].raw_symbol == VT_RAW_NONE) || (map[idx].raw_symbol == idx));
    out->key_code = map[idx].keyCode;
    out->text = map[idx].text;
    return out->key_code > 0;
}

bool MapSpecialKey(int symbol, webview_key_input_t* out) {
    for (const SpecialKey& key : special_keymap) {
        if (key.raw_symbol == symbol) {
            out->key_code = key.keyCode;
            out->text = key.text.bytes;
            return out->key_code > 0;
        }
    }
    return false;
}

}  // namespace

bool MapKeyInput(bool pressed, int modifiers, int key, webview_key_input_t* out) {
    const bool mapped = (key >= 0 && key < ascii_keymap_size) ? MapASCII(key, out) : MapSpecialKey(key, out);
    if (mapped) {
        out->pressed = pressed ? 1 : 0;
        out->reserved = 0;
    }
    return mapped;
}

void MapIMEKey(int key, webview_key_input_t* out) {
    out->pressed = 1;
    if (key >= kImeFirst && key <= kImeLast) {
        out->key_code = key;
        out->text = nullptr;
        return;
    }
    MapKeyInput(true, 0, key, out);
}

void MapIMEText(const char* text, webview_key_input_t* out) {
    out->pressed = 1;
    out->key_code = WEBVIEW_IME_INSERT;
    out->text = text;
}

bool VTPageKeyMapper::MapKey(const VTEvent& event, webview_key_input_t* out) {
    return MapKeyInput(event.type == static_cast<int32_t>(VTEventType::KeyDown), event.reserved, event.key,
                       out);
}

VTPageKeyMapper* VTPageKeyMapper::Default() {
    static VTPageKeyMapper mapper;
    return &mapper;
}
