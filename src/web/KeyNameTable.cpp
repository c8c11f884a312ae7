#include "web/KeyNameTable.h"

#include <initializer_list>
#include <map>
#include <string>

namespace {

constexpr const char* kSpecialKeys[] = {"CURSOR_LEFT",
                                        "CURSOR_RIGHT",
                                        "CURSOR_UP",
                                        "CURSOR_DOWN",
                                        "INSERT",
                                        "HOME",
                                        "END",
                                        "PAGE_UP",
                                        "PAGE_DOWN",
                                        "PRINT",
                                        "PAUSE",
                                        "OK",
                                        "SELECT",
                                        "GOTO",
                                        "CLEAR",
                                        "POWER",
                                        "POWER2",
                                        "OPTION",
                                        "MENU",
                                        "HELP",
                                        "INFO",
                                        "TIME",
                                        "VENDOR",
                                        "ARCHIVE",
                                        "PROGRAM",
                                        "CHANNEL",
                                        "FAVORITES",
                                        "EPG",
                                        "PVR",
                                        "MHP",
                                        "LANGUAGE",
                                        "TITLE",
                                        "SUBTITLE",
                                        "ANGLE",
                                        "ZOOM",
                                        "MODE",
                                        "KEYBOARD",
                                        "PC",
                                        "SCREEN",
                                        "TV",
                                        "TV2",
                                        "VCR",
                                        "VCR2",
                                        "SAT",
                                        "SAT2",
                                        "CD",
                                        "TAPE",
                                        "RADIO",
                                        "TUNER",
                                        "PLAYER",
                                        "TEXT",
                                        "DVD",
                                        "AUX",
                                        "MP3",
                                        "PHONE",
                                        "AUDIO",
                                        "VIDEO",
                                        "INTERNET",
                                        "MAIL",
                                        "NEWS",
                                        "DIRECTORY",
                                        "LIST",
                                        "CALCULATOR",
                                        "MEMO",
                                        "CALENDAR",
                                        "EDITOR",
                                        "RED",
                                        "GREEN",
                                        "YELLOW",
                                        "BLUE",
                                        "CHANNEL_UP",
                                        "CHANNEL_DOWN",
                                        "BACK",
                                        "FORWARD",
                                        "FIRST",
                                        "LAST",
                                        "VOLUME_UP",
                                        "VOLUME_DOWN",
                                        "MUTE",
                                        "AB",
                                        "PLAYPAUSE",
                                        "PLAY",
                                        "STOP",
                                        "RESTART",
                                        "SLOW",
                                        "FAST",
                                        "RECORD",
                                        "EJECT",
                                        "SHUFFLE",
                                        "REWIND",
                                        "FASTFORWARD",
                                        "PREVIOUS",
                                        "NEXT",
                                        "BEGIN",
                                        "DIGITS",
                                        "TEEN",
                                        "TWEN",
                                        "BREAK",
                                        "EXIT",
                                        "SETUP",
                                        "CURSOR_LEFT_UP",
                                        "CURSOR_LEFT_DOWN",
                                        "CURSOR_UP_RIGHT",
                                        "CURSOR_DOWN_RIGHT"};

constexpr const char* kDeadKeys[] = {"DEAD_ABOVEDOT",    "DEAD_ABOVERING",
                                     "DEAD_ACUTE",       "DEAD_BREVE",
                                     "DEAD_CARON",       "DEAD_CEDILLA",
                                     "DEAD_CIRCUMFLEX",  "DEAD_DIAERESIS",
                                     "DEAD_DOUBLEACUTE", "DEAD_GRAVE",
                                     "DEAD_IOTA",        "DEAD_MACRON",
                                     "DEAD_OGONEK",      "DEAD_SEMIVOICED_SOUND",
                                     "DEAD_TILDE",       "DEAD_VOICED_SOUND"};

// The printable characters from 0x20 that have a word for a name; letters and digits are generated.
constexpr const char* kPunctuationLow[] = {
    "SPACE",        "EXCLAMATION_MARK", "QUOTATION",  "NUMBER_SIGN",      "DOLLAR_SIGN",
    "PERCENT_SIGN", "AMPERSAND",        "APOSTROPHE", "PARENTHESIS_LEFT", "PARENTHESIS_RIGHT",
    "ASTERISK",     "PLUS_SIGN",        "COMMA",      "MINUS_SIGN",       "PERIOD",
    "SLASH"};
constexpr const char* kPunctuationMid[] = {
    "COLON", "SEMICOLON", "LESS_THAN_SIGN", "EQUALS_SIGN", "GREATER_THAN_SIGN", "QUESTION_MARK", "AT"};
constexpr const char* kPunctuationHigh[] = {"SQUARE_BRACKET_LEFT", "BACKSLASH",  "SQUARE_BRACKET_RIGHT",
                                            "CIRCUMFLEX_ACCENT",   "UNDERSCORE", "GRAVE_ACCENT"};
constexpr const char* kPunctuationTop[] = {"CURLY_BRACKET_LEFT", "VERTICAL_BAR", "CURLY_BRACKET_RIGHT",
                                           "TILDE", "DELETE"};

class KeyNameTable {
public:
    static const KeyNameTable& Instance() {
        static const KeyNameTable table;
        return table;
    }

    const char* NameOf(int code) const {
        auto it = m_names.find(code);
        return it != m_names.end() ? it->second.c_str() : "NULL";
    }
    int32_t CodeOf(const char* name) const {
        auto it = m_codes.find(name);
        return it != m_codes.end() ? it->second : 0;
    }

private:
    // The rows in table order: a later row with the same code renames it, so 0x0D reads as ENTER.
    KeyNameTable() {
        Add(0x0000, "NONE");
        Add(0x0008, "BACKSPACE");
        Add(0x0009, "TAB");
        Add(0x000D, "RETURN");
        Add(0x0018, "CANCEL");
        Add(0x001B, "ESCAPE");
        int32_t code = AddRun(0x0020, kPunctuationLow);
        for (char digit = '0'; digit <= '9'; ++digit) {
            Add(code++, std::string(1, digit));
        }
        code = AddRun(code, kPunctuationMid);
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            Add(code++, std::string("CAPITAL_") + letter);
        }
        code = AddRun(code, kPunctuationHigh);
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            Add(code++, std::string("SMALL_") + letter);
        }
        AddRun(code, kPunctuationTop);
        Add(0x000D, "ENTER");
        AddRun(0xF000, kSpecialKeys);
        for (int i = 1; i <= 12; ++i) {
            Add(0xF100 + i, "F" + std::to_string(i));
        }
        for (auto [modifier, name] : {std::pair{0xF201, "SHIFT"},
                                      {0xF202, "CONTROL"},
                                      {0xF204, "ALT"},
                                      {0xF208, "ALTGR"},
                                      {0xF210, "META"},
                                      {0xF220, "SUPER"},
                                      {0xF240, "HYPER"}}) {
            Add(modifier, name);
        }
        Add(0xF300, "CAPS_LOCK");
        Add(0xF301, "NUM_LOCK");
        Add(0xF302, "SCROLL_LOCK");
        AddRun(0xF400, kDeadKeys);
        for (int i = 0; i <= 99; ++i) {
            Add(0xF500 + i, "CUSTOM" + std::to_string(i));
        }
    }

    void Add(int32_t code, const std::string& name) {
        m_names[code] = name;
        m_codes.emplace(name, code);
    }
    template <size_t N>
    int32_t AddRun(int32_t first, const char* const (&names)[N]) {
        for (const char* name : names) {
            Add(first++, name);
        }
        return first;
    }

    std::map<int32_t, std::string> m_names;
    std::map<std::string, int32_t> m_codes;
};

}  // namespace

void BuildKeyNameTable() {
    static_cast<void>(KeyNameTable::Instance());
}

const char* KeySymbolToName(int code) {
    return KeyNameTable::Instance().NameOf(code);
}

int32_t KeyNameToSymbol(const char* name) {
    return name != nullptr ? KeyNameTable::Instance().CodeOf(name) : 0;
}
