#include "ImeContext.h"

#include "WebView.h"

namespace {

struct VeltoImeContext {
    WebKitInputMethodContext parent;
    WebView* view;
    bool focused;
};

struct VeltoImeContextClass {
    WebKitInputMethodContextClass parent;
};

GType velto_ime_context_get_type();
G_DEFINE_TYPE(VeltoImeContext, velto_ime_context, WEBKIT_TYPE_INPUT_METHOD_CONTEXT)

int InputType(WebKitInputMethodContext* context) {
    switch (webkit_input_method_context_get_input_purpose(context)) {
        case WEBKIT_INPUT_PURPOSE_PASSWORD:
            return WEBVIEW_INPUT_PASSWORD;
        case WEBKIT_INPUT_PURPOSE_DIGITS:
        case WEBKIT_INPUT_PURPOSE_NUMBER:
        case WEBKIT_INPUT_PURPOSE_PHONE:
            return WEBVIEW_INPUT_NUMBER;
        default:
            return WEBVIEW_INPUT_TEXT;
    }
}

void FocusIn(WebKitInputMethodContext* context) {
    auto* self = reinterpret_cast<VeltoImeContext*>(context);
    self->focused = true;
    if (self->view != nullptr) {
        self->view->OnImeFocus(true, InputType(context));
    }
}

void FocusOut(WebKitInputMethodContext* context) {
    auto* self = reinterpret_cast<VeltoImeContext*>(context);
    self->focused = false;
    if (self->view != nullptr) {
        self->view->OnImeFocus(false, WEBVIEW_INPUT_NONE);
    }
}

// The focus moving from one field straight to another changes only the kind of input.
void PurposeChanged(GObject* object, GParamSpec*, gpointer) {
    auto* self = reinterpret_cast<VeltoImeContext*>(object);
    if (self->focused && self->view != nullptr) {
        self->view->OnImeFocus(true, InputType(WEBKIT_INPUT_METHOD_CONTEXT(object)));
    }
}

// Keys reach the page as keys: there is no composition here.
gboolean FilterKey(WebKitInputMethodContext*, struct wpe_input_keyboard_event*) {
    return FALSE;
}

void velto_ime_context_init(VeltoImeContext* self) {
    self->view = nullptr;
    self->focused = false;
    g_signal_connect(self, "notify::input-purpose", G_CALLBACK(PurposeChanged), nullptr);
}

void velto_ime_context_class_init(VeltoImeContextClass* klass) {
    auto* base = WEBKIT_INPUT_METHOD_CONTEXT_CLASS(klass);
    base->notify_focus_in = FocusIn;
    base->notify_focus_out = FocusOut;
    base->filter_key_event = FilterKey;
}

}  // namespace

WebKitInputMethodContext* ImeContextNew(WebView* view) {
    auto* context = static_cast<VeltoImeContext*>(g_object_new(velto_ime_context_get_type(), nullptr));
    context->view = view;
    return WEBKIT_INPUT_METHOD_CONTEXT(context);
}

void ImeContextDetach(WebKitInputMethodContext* context) {
    if (context != nullptr) {
        reinterpret_cast<VeltoImeContext*>(context)->view = nullptr;
    }
}

void ImeContextCommit(WebKitInputMethodContext* context, const char* text) {
    g_signal_emit_by_name(context, "committed", text);
}
