#pragma once

#include <functional>

/// Asked by a reader's blocking calls between checks; true means stop now. An empty callable never cancels.
struct CancelCallback {
    bool last = false;  // the last answer
    std::function<bool()> callback;

    bool IsCanceled() {
        last = callback ? callback() : false;
        return last;
    }
};
