#pragma once

/// The system's key codes (DirectFB key symbols and ASCII) as the engine's key records.

#include "display/VTEvent.h"
#include "webview.h"

class VTPageKeyMapper {
public:
    virtual ~VTPageKeyMapper() = default;
    /// True when `out` was filled and should be sent.
    virtual bool MapKey(const VTEvent& event, webview_key_input_t* out);

    /// The process's mapper, through the key table.
    static VTPageKeyMapper* Default();
};

/// Keys 0..127 through the ASCII table, others through the special-key table; `modifiers` is ignored.
bool MapKeyInput(bool pressed, int modifiers, int key, webview_key_input_t* out);
/// An input-method code (0xF0F0..0xF0F9) as it is, any other key as a press.
void MapIMEKey(int key, webview_key_input_t* out);
/// Inserts `text` into the focused field.
void MapIMEText(const char* text, webview_key_input_t* out);
