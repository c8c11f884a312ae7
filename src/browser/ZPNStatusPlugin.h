#pragma once

/// "zpn/status": the page view's loading and the prompt of the view that has the keys, as events for the
/// toolbar page.
///
/// Main loop thread.

#include "browser/ZPNPluginBase.h"

class ZPNStatusPlugin : public ZPNPluginBase {
public:
    ZPNStatusPlugin();

    void OnLoadingStarted() { FireEvent("onLoadingStarted"); }
    void OnLoadingProgress(double value) { FireEvent("onLoadingProgress", value); }
    void OnLoadingFinished(int code, const std::string& text) { FireEvent("onLoadingFinished", code, text); }
    void OnLoadingAborted(const std::string& text) { FireEvent("onLoadingAborted", text); }
    void OnLoadingFailed(int code, const std::string& text) { FireEvent("onLoadingFailed", code, text); }
    void OnPromptChanged(const std::string& text);
};
