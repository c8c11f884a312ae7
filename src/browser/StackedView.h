#pragma once

/// Whatever can lie on the browser's view stack: a view, or a group of views that takes the keys as one.
///
/// Main loop thread.

#include "display/VTEvent.h"

class StackedView {
public:
    virtual ~StackedView() = default;

    /// Became (true) or stopped being (false) the top of the stack.
    virtual void OnStackChange(bool top) = 0;
    virtual void OnStackAppend() = 0;
    virtual void OnStackRemove() = 0;
    virtual void OnIMEChanged(bool shown) = 0;
    /// True consumes the event.
    virtual bool OnHotKeyEvent(const VTEvent& event) = 0;
    /// Runs before the hot keys; true consumes the event.
    virtual bool OnPreKeyEvent(VTEvent& event) = 0;
};
