#pragma once

// The input-method context that WebKit tells when a text field gains or loses the focus, and through
// which the view types text that came from an input method.

#include <wpe/webkit.h>

class WebView;

/// A new context (one reference) reporting to `view`.
WebKitInputMethodContext* ImeContextNew(WebView* view);
/// Stops reporting: the view is going.
void ImeContextDetach(WebKitInputMethodContext* context);
/// Types `text` into the focused field.
void ImeContextCommit(WebKitInputMethodContext* context, const char* text);
