#pragma once

/// The adjustments one site needs that it doesn't carry itself: one entry of an application settings file.

#include <cstdint>
#include <list>
#include <map>
#include <string>

enum class PageFlag : int {
    Scrollbar = 0,              // "sb"
    WebSecurity = 1,            // "ws"
    IframeFirst = 2,            // "xo"
    IframeSecond = 3,           // "if"
    ScriptClose = 4,            // "cw"
    CloseOnBackFail = 5,        // "wc"
    HomeOnClose = 6,            // "fh"
    CloseOnScriptBackFail = 7,  // "pc"
    CloseOnScriptHistory = 8,   // "pb"
    LoadingIndicator = 9,       // "ld"
    CollectOnKeyUp = 10,        // "cu"
    WebIme = 11,                // "im"
    Count = 12,
};

struct VTPageSettings {
    static constexpr int32_t kDefaultHistoryBackKey = 0xF048;  // BACK

    bool valid = false;  // the entry had its "ui"
    bool flags[static_cast<int>(PageFlag::Count)] = {false, false, false, false, true,  false,
                                                     false, false, false, true,  false, false};
    int32_t historyBackKey = kDefaultHistoryBackKey;  // 0: none
    uint32_t backgroundColor = 0;                     // 0xAARRGGBB
    std::string url;
    std::string navMode = "none";
    std::string userAgent;
    std::string userScript;      // a file name under the home directory
    std::string userStyleSheet;  // a resource file path
    std::list<std::string> urlList;
    std::map<int32_t, int32_t> keyMap;

    bool Flag(PageFlag flag) const { return flags[static_cast<int>(flag)]; }
    void Dump() const;
};
