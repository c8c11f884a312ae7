#pragma once

/// The one record that the supervisor, the application process and the TV platform exchange over their
/// named pipes: 264 bytes in the machine's byte order.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

enum class IPCType : int32_t {
    Key = 0,       // data: a DirectFB key symbol, delivered as a press and a release
    Control = 1,   // data: an `IPCControl`
    LogLevel = 2,  // data: the level; text: the module's tag
};

enum class IPCControl : int32_t {
    Quit = 0,
    InputOn = 4,
    InputOff = 5,
    RequestFocus = 6,  // to the platform
    ReleaseFocus = 7,  // to the platform
    HomeRequest = 9,   // from the platform; text: the home URL
    EndApplication = 10,
};

struct IPCEvent {
    int32_t type;
    int32_t data;
    char text[256];  // NUL-terminated when shorter; unused bytes are zero

    /// The text, read only within its 256 bytes: a record without a NUL ends at the last byte.
    std::string Text() const { return std::string(text, strnlen(text, sizeof(text))); }
};
static_assert(sizeof(IPCEvent) == 264, "the record's size is fixed by the peers");

/// A zeroed record with `text` cut to 255 characters.
inline IPCEvent MakeIPCEvent(int32_t type, int32_t data, std::string_view text = {}) {
    IPCEvent event;
    memset(&event, 0, sizeof(event));
    event.type = type;
    event.data = data;
    if (!text.empty()) {  // an empty view may hold no pointer at all
        memcpy(event.text, text.data(), std::min(text.size(), sizeof(event.text) - 1));
    }
    return event;
}

/// The pipes' fixed paths.
constexpr const char kSvcInputPipe[] = "/tmp/velto_svc_input";
constexpr const char kAppInputPipe[] = "/tmp/velto_app_input";
constexpr const char kApmInputPipe[] = "/tmp/ssd_apm_input";
