#pragma once

// The web engine's view API. Every call runs on the thread of the default GLib main context (the
// application's main loop), and every callback arrives on it, from inside a call or from the main loop.
// A call on a null view does nothing and answers 0.

#include <cairo.h>
#include <stdint.h>

class VJSObjectFactory;

/// One page of the engine: its own WebKit view, frames, input and script objects.
typedef struct webview webview_t;

/// What the engine tells the owner of a view. Every entry gets the user data given to `webview_create`
/// first; any entry may be null. Texts are valid only during the call.
struct webview_callbacks {
    /// A part of the page changed: repaint it with `webview_paint`. Page coordinates; never empty.
    void (*page_updated)(void* user, int x, int y, int width, int height);
    void (*console_message)(void* user, const char* message);
    void (*script_alert)(void* user, const char* message);
    /// True answers the confirm dialog with OK.
    bool (*script_confirm)(void* user, const char* message);
    /// True answers the prompt with its default text; false cancels it. `extra` is always 0.
    bool (*script_prompt)(void* user, const char* message, const char* default_text, int extra);
    /// The main document's scroll size changed, in CSS pixels.
    void (*document_resized)(void* user, int width, int height);
    void (*loading_started)(void* user);
    void (*loading_finished)(void* user);
    /// 0.0 to 1.0, rising during one load.
    void (*loading_progress)(void* user, double progress);
    /// `code` is a `webview_load_error`; `first` the failing URL, `second` the description. A load that is
    /// stopped or replaced by another is no failure: it ends with `loading_finished` alone.
    void (*loading_failed)(void* user, int code, const char* first, const char* second);
    /// The main frame is about to navigate to `url` (`kind` is a `webview_navigation_kind`). False stops
    /// the navigation. Loads started by `webview_loadurl` are not reported.
    bool (*url_changed)(void* user, int kind, const char* url);
    /// The main frame is about to go back or forward in its history to `url`. False stops it.
    bool (*history_load)(void* user, const char* url);
    /// The server redirected the main document to `url`. The answer is not used.
    bool (*redirect)(void* user, const char* url);
    /// The top document called `velto.sendPlatformMessage(name, value)`; frames below it cannot.
    void (*platform_message)(void* user, const char* name, const char* value);
    /// A text field got (`active` 1) or lost the focus; `type` is a `webview_input_type`; `flag` is 0.
    void (*ime_state)(void* user, int active, int type, int flag);
    /// A new main document is about to run its first script. Scripts given to `webview_execute` from
    /// inside this callback run before it, in the order given. `flag` is 1 after a navigation that the
    /// page itself started (a link, a form, a script), else 0.
    void (*before_first_script)(void* user, int flag);
    /// The top document called window.close() while `webview_set_script_close_window` allows it.
    void (*script_close_window)(void* user);
    /// The pointer entered an element with another cursor; `type` is a `webview_cursor_type`.
    void (*cursor_changed)(void* user, int type);
    /// A script called history.back(), forward() or go(steps). `ok` tells whether the engine could make
    /// the step (it then makes it); `flag` is 1 when the script ran in a frame below the top document.
    void (*script_history_action)(void* user, int steps, int ok, int flag);
    /// The main document's title, at every change and once more when it has loaded.
    void (*title_changed)(void* user, const char* title);
    /// The icon URL of the main document, or "" when it names none: exactly once for every page that
    /// finishes loading, after its title.
    void (*favicon_changed)(void* user, const char* favicon);
    /// A page began (1) reading the network information (`navigator.connection`).
    void (*network_info_active)(void* user, int active);
};

enum webview_navigation_kind {
    WEBVIEW_NAV_LINK = 0,
    WEBVIEW_NAV_FORM = 1,
    WEBVIEW_NAV_RELOAD = 3,
    WEBVIEW_NAV_OTHER = 5,
    WEBVIEW_NAV_NEW_WINDOW = 6
};
enum webview_input_type {
    WEBVIEW_INPUT_NONE = 0,
    WEBVIEW_INPUT_PASSWORD = 1,
    WEBVIEW_INPUT_NUMBER = 2,
    WEBVIEW_INPUT_TEXT = 3
};
enum webview_cursor_type {
    WEBVIEW_CURSOR_ARROW = 0,
    WEBVIEW_CURSOR_CROSS = 1,
    WEBVIEW_CURSOR_HAND = 2,
    WEBVIEW_CURSOR_BEAM = 3,
    WEBVIEW_CURSOR_WAIT = 4,
    WEBVIEW_CURSOR_HELP = 5
};
enum webview_load_error {
    WEBVIEW_ERROR_NETWORK = 1,
    WEBVIEW_ERROR_CANCELLED = 2,
    WEBVIEW_ERROR_TLS = 3,
    WEBVIEW_ERROR_POLICY = 4,
    WEBVIEW_ERROR_OTHER = 5
};

/// A key for `webview_keyboard_input`. `key_code` is a DOM keyCode, which the page sees on keydown and
/// keyup whatever key it is, or one of the input-method codes below (`text` then matters only for
/// WEBVIEW_IME_INSERT). `text` is what the key types into a text field (UTF-8; null or "" types nothing).
struct webview_key_input_t {
    int32_t pressed;  // 1 down, 0 up
    int32_t reserved;
    int32_t key_code;
    const char* text;
};

/// Input-method codes: editing commands on the focused text field, sent as a press alone.
enum webview_ime_code {
    WEBVIEW_IME_LEFT = 0xF0F0,
    WEBVIEW_IME_RIGHT,
    WEBVIEW_IME_UP,
    WEBVIEW_IME_DOWN,
    WEBVIEW_IME_HOME,
    WEBVIEW_IME_END,
    WEBVIEW_IME_BACKSPACE,
    WEBVIEW_IME_DELETE,
    WEBVIEW_IME_CLEAR,
    WEBVIEW_IME_INSERT
};

enum webview_mouse_action { WEBVIEW_MOUSE_PRESS = 1, WEBVIEW_MOUSE_RELEASE = 2, WEBVIEW_MOUSE_MOVE = 3 };
enum webview_mouse_button { WEBVIEW_BUTTON_LEFT = 1, WEBVIEW_BUTTON_RIGHT = 2, WEBVIEW_BUTTON_MIDDLE = 4 };

extern "C" {

/// A new view of `width` x `height` pixels over `background` (0xAARRGGBB), or null when WebKit could not
/// start. It loads nothing yet. `callbacks` is copied.
webview_t* webview_create(const webview_callbacks* callbacks, void* user, int width, int height,
                          uint32_t background);
/// Ends the view, its script objects and pending callbacks; no callback of it arrives afterwards.
void webview_destroy(webview_t* view);
/// The `user` given to `webview_create` for `index` 0; null for any other index.
void* webview_get_private(webview_t* view, int index);

int webview_loadurl(webview_t* view, const char* url);
void webview_reload(webview_t* view);
void webview_stop(webview_t* view);
/// 1 when a history step was made.
int webview_backward(webview_t* view);
int webview_forward(webview_t* view);

/// Runs `script` in the top document: at once inside `before_first_script`, otherwise after the call
/// returns. 1 when it was accepted.
int webview_execute(webview_t* view, const char* script);

/// Languages for Accept-Language and navigator.language, for every view ("en-GB", or "eng").
void webview_set_language(webview_t* view, const char* language);
/// Appended to the user agent, after a space, from the next request on.
void webview_set_useragent_suffix(webview_t* view, const char* suffix);
void webview_set_useragent(webview_t* view, const char* agent);
/// The user agent that the view's requests carry now: the engine's or the one set, with the suffix.
/// Valid until the next of the two calls above on the view, or its end; null for a null view. Main loop.
const char* webview_get_useragent(webview_t* view);
/// The factory asked for the view's `<object type=...>` elements. For a null view it becomes the factory
/// of every view that has none of its own, and the engine starts, with a web process for the first view
/// to take. Not owned; null removes it.
void webview_install_plugin_factory(webview_t* view, VJSObjectFactory* factory);
/// 0xAARRGGBB shown where the page paints nothing; alpha below 255 makes the page see-through.
void webview_set_background_color(webview_t* view, uint32_t argb);
/// No-op: this engine draws no scroll bars.
void webview_set_scrollbar_enabled(webview_t* view, int enabled);
void webview_set_script_close_window(webview_t* view, int enabled);
/// Off lets local (file:) documents read other files and other origins. Remote documents are held to the
/// same-origin rule either way.
void webview_set_web_security(webview_t* view, int enabled);
/// Arrow keys move the focus between links and fields, also out of a text field at its edge.
void webview_set_spatnav_enabled(webview_t* view, int enabled);
/// An active view has the focus: a caret blinks and focus events fire. A new view is active.
void webview_set_active(webview_t* view, int active);
/// No-op: framing rules stay WebKit's.
void webview_set_iframe_options(webview_t* view, int first, int second);
/// The style sheet file at `path` applies to every document of the view from the next load on; null or ""
/// removes it.
void webview_set_user_css(webview_t* view, const char* path);

/// What `navigator.connection` reports: `type` ("wifi", "ethernet"...) and the downlink in Mbit/s.
void webview_update_network_connection(webview_t* view, const char* type, double value);
/// What `navigator.getBattery()` reports; `level` is 0 to 100, negative when there is no battery.
void webview_update_battery_status(webview_t* view, int charging, double charging_time,
                                   double discharging_time, double level);

/// Draws the page area (x, y, width, height) at the same place of `cr`'s user space, replacing what was
/// there (page pixels are premultiplied ARGB). Before the first frame it draws the background colour.
void webview_paint(webview_t* view, cairo_t* cr, int x, int y, int width, int height);

void webview_keyboard_input(webview_t* view, const webview_key_input_t* key);
/// `action` a `webview_mouse_action`, `button` a `webview_mouse_button` (ignored for moves).
void webview_mouse_event(webview_t* view, int action, int button, int x, int y);
/// Wheel steps at (x, y): positive scrolls towards the right or the bottom.
void webview_srcoll_event(webview_t* view, int horizontal, int vertical, int x, int y);

/// `callback(context)` runs on the main loop before each network request of any view.
void webview_network_set_callback(void* context, int (*callback)(void* context));
/// Off fails every new network request of every view; local files still load.
void webview_network_set_enabled(int enabled);

/// Forgets the cookies, local storage, caches and other website data of every view, in memory and on disk;
/// the clearing finishes after the call returns. Does nothing before the first view exists.
void webview_clear_website_data(void);

/// No-op at every level: WebKit offers no collection on request and collects on its own schedule, also
/// under memory pressure.
void webkit_request_gc(int level);
}
