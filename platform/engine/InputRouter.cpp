#include "InputRouter.h"

#include <glib.h>
#include <wpe/wpe.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A key whose DOM code WebKit has no key for still needs a harmless keysym to travel on.
constexpr uint32_t kSpareKeysym = XKB_KEY_XF86Launch0;
constexpr int64_t kKeyLifetime = 2 * G_USEC_PER_SEC;  // a queued key older than this never reached a page
constexpr size_t kMaxQueuedKeys = 64;
constexpr int32_t kFirstKeyOnlyCode = 0x100;
constexpr int kMaxWheelSteps = 100;
constexpr uint32_t kVerticalAxis = 0;
constexpr uint32_t kHorizontalAxis = 1;

struct KeysymForCode {
    int32_t code;
    uint32_t keysym;
};

// Keys identified by their DOM code rather than by their text: their texts in the key tables are
// control characters or the code's own character, not what the key types.
constexpr KeysymForCode kKeysyms[] = {
    {8, XKB_KEY_BackSpace},  {9, XKB_KEY_Tab},       {12, XKB_KEY_Clear},      {13, XKB_KEY_Return},
    {19, XKB_KEY_Pause},     {27, XKB_KEY_Escape},   {33, XKB_KEY_Page_Up},    {34, XKB_KEY_Page_Down},
    {35, XKB_KEY_End},       {36, XKB_KEY_Home},     {37, XKB_KEY_Left},       {38, XKB_KEY_Up},
    {39, XKB_KEY_Right},     {40, XKB_KEY_Down},     {45, XKB_KEY_Insert},     {46, XKB_KEY_Delete},
    {127, XKB_KEY_Delete},   {112, XKB_KEY_F1},      {113, XKB_KEY_F2},        {114, XKB_KEY_F3},
    {115, XKB_KEY_F4},       {116, XKB_KEY_F5},      {117, XKB_KEY_F6},        {118, XKB_KEY_F7},
    {119, XKB_KEY_F8},       {120, XKB_KEY_F9},      {121, XKB_KEY_F10},       {122, XKB_KEY_F11},
    {123, XKB_KEY_F12},      {403, XKB_KEY_XF86Red}, {404, XKB_KEY_XF86Green}, {405, XKB_KEY_XF86Yellow},
    {406, XKB_KEY_XF86Blue}, {154, XKB_KEY_Print},   {156, XKB_KEY_Help},      {462, XKB_KEY_Menu},
};

uint32_t KeysymFor(const webview_key_input_t& key) {
    for (const auto& entry : kKeysyms) {
        if (entry.code == key.key_code) {
            return entry.keysym;
        }
    }
    // Codes past Latin-1 are remote-control keys: the character of their own code that the key tables give
    // them as text is no text a viewer means to type.
    if (key.key_code >= kFirstKeyOnlyCode) {
        return kSpareKeysym;
    }
    if (key.text != nullptr && key.text[0] != '\0' && g_utf8_validate(key.text, -1, nullptr)) {
        gunichar c = g_utf8_get_char(key.text);
        if (c >= 0x20 && c != 0x7F && g_unichar_isprint(c)) {
            return c < 0x100 ? c : (0x01000000 | c);
        }
    }
    return kSpareKeysym;
}

uint32_t Now() {
    return static_cast<uint32_t>(g_get_monotonic_time() / 1000);
}

uint32_t WpeButton(int button) {
    switch (button) {
        case WEBVIEW_BUTTON_RIGHT:
            return 3;
        case WEBVIEW_BUTTON_MIDDLE:
            return 2;
        default:
            return 1;
    }
}

uint32_t ButtonModifier(uint32_t wpeButton) {
    switch (wpeButton) {
        case 3:
            return wpe_input_pointer_modifier_button3;
        case 2:
            return wpe_input_pointer_modifier_button2;
        default:
            return wpe_input_pointer_modifier_button1;
    }
}

}  // namespace

void InputRouter::Key(const webview_key_input_t& key) {
    bool pressed = key.pressed != 0;
    Queue(key.key_code, pressed);
    Dispatch(KeysymFor(key), pressed);
}

// Its code is queued like any other key's, so that the codes queued behind it stay with their own keys.
void InputRouter::PlainKey(uint32_t keysym, int32_t code) {
    for (bool pressed : {true, false}) {
        Queue(code, pressed);
        Dispatch(keysym, pressed);
    }
}

void InputRouter::Queue(int32_t code, bool pressed) {
    int64_t now = g_get_monotonic_time();
    while (!m_queue.empty() &&
           (now - m_queue.front().time > kKeyLifetime || m_queue.size() >= kMaxQueuedKeys)) {
        m_queue.pop_front();
    }
    m_queue.push_back({code, pressed, now});
}

void InputRouter::Dispatch(uint32_t keysym, bool pressed) {
    wpe_input_keyboard_event event{Now(), keysym, 0, pressed, 0};
    wpe_view_backend_dispatch_keyboard_event(m_backend, &event);
}

int32_t InputRouter::TakeKeyCode(bool pressed) {
    int64_t now = g_get_monotonic_time();
    while (!m_queue.empty()) {
        QueuedKey key = m_queue.front();
        m_queue.pop_front();
        if (now - key.time <= kKeyLifetime && key.pressed == pressed) {
            return key.code;
        }
    }
    return 0;
}

void InputRouter::Mouse(int action, int button, int x, int y) {
    m_x = x;
    m_y = y;
    if (action == WEBVIEW_MOUSE_PRESS || action == WEBVIEW_MOUSE_RELEASE) {
        uint32_t wpeButton = WpeButton(button);
        bool pressed = action == WEBVIEW_MOUSE_PRESS;
        m_buttons =
            pressed ? (m_buttons | ButtonModifier(wpeButton)) : (m_buttons & ~ButtonModifier(wpeButton));
        wpe_input_pointer_event event{
            wpe_input_pointer_event_type_button, Now(), x, y, wpeButton, pressed ? 1u : 0u, m_buttons};
        wpe_view_backend_dispatch_pointer_event(m_backend, &event);
        return;
    }
    wpe_input_pointer_event event{wpe_input_pointer_event_type_motion, Now(), x, y, 0, 0, m_buttons};
    wpe_view_backend_dispatch_pointer_event(m_backend, &event);
}

// One discrete step per wheel notch, as a mouse wheel sends them: WebKit scrolls a line for each, and a
// positive value scrolls back, towards the top or the left.
void InputRouter::Wheel(int horizontal, int vertical, int x, int y) {
    const struct {
        uint32_t axis;
        int steps;
    } axes[] = {{kVerticalAxis, vertical}, {kHorizontalAxis, horizontal}};
    for (const auto& [axis, steps] : axes) {
        for (int i = 0; i < std::min(std::abs(steps), kMaxWheelSteps); ++i) {
            wpe_input_axis_event event{
                wpe_input_axis_event_type_motion, Now(), x, y, axis, steps > 0 ? -1 : 1, 0};
            wpe_view_backend_dispatch_axis_event(m_backend, &event);
        }
    }
}
