#pragma once

/// The navigation that the browser's script objects ask of the page view. Each answers whether it was
/// taken.
///
/// Main loop thread.

#include <string>

class ZPNDialogClient;

class ZPNPluginDelegate {
public:
    virtual ~ZPNPluginDelegate() = default;
    /// `home`: `url` is the name of a resource, opened as the home page.
    virtual bool Load(const std::string& url, bool home) = 0;
    virtual bool Reload() = 0;
    virtual bool Forward() = 0;
    virtual bool Backward() = 0;
    virtual bool RequestQuit() = 0;
    virtual bool ShowHistory() = 0;
    virtual bool ShowBookmark() = 0;
    /// Borrows `client` until it answers.
    virtual bool ShowDialog(ZPNDialogClient* client, int type, std::string title, std::string message) = 0;
};
