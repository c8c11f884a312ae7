#pragma once

#include <string>

/// Shows the hint of the view that has the keys. One receiver at a time: the toolbar.
class ZPNPromptInfo {
public:
    virtual ~ZPNPromptInfo() = default;
    virtual void OnPromptChanged(std::string text) = 0;

    /// Null while no toolbar exists.
    static ZPNPromptInfo* Receiver();
    static void SetReceiver(ZPNPromptInfo* receiver);
};
