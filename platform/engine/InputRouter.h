#pragma once

#include <stdint.h>

#include <deque>

#include "webview.h"

struct wpe_view_backend;

/// Turns the view API's keys, pointer and wheel into WebKit input. WebKit knows the DOM key codes of few
/// remote-control keys, so each key also queues the code its sender meant; the page's bridge script takes
/// it back for the keydown or keyup that the key caused.
class InputRouter {
public:
    explicit InputRouter(wpe_view_backend* backend) : m_backend(backend) {}

    void Key(const webview_key_input_t& key);
    /// A press and a release of the key WebKit knows by `keysym`, whose DOM code is `code`.
    void PlainKey(uint32_t keysym, int32_t code);
    void Mouse(int action, int button, int x, int y);
    void Wheel(int horizontal, int vertical, int x, int y);

    /// The code meant for the oldest key still queued that was a press (`pressed`) or a release, or 0.
    int32_t TakeKeyCode(bool pressed);

private:
    struct QueuedKey {
        int32_t code;
        bool pressed;
        int64_t time;  // monotonic microseconds
    };

    void Queue(int32_t code, bool pressed);
    void Dispatch(uint32_t keysym, bool pressed);

    wpe_view_backend* m_backend;
    std::deque<QueuedKey> m_queue;
    uint32_t m_buttons = 0;  // WPE's button modifiers held now
    int m_x = 0, m_y = 0;
};
