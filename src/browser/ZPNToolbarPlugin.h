#pragma once

/// "zpn/navigator": the toolbar page's hold on the page view (home, load, reload, forward, backward, the
/// two lists) and the events that tell it the page's address, title, icon and history.
///
/// Main loop thread.

#include "browser/ZPNCommonPlugin.h"

class ZPNToolbarPlugin : public ZPNCommonPlugin {
public:
    explicit ZPNToolbarPlugin(VTMainTask* mainTask);

    bool CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result, void* reserved) override;

    void OnURLChanged(const std::string& url) { FireEvent("onURLChanged", url); }
    void OnTitleReady(const std::string& title) { FireEvent("onTitleReady", title); }
    void OnFaviconReady(const std::string& icon) { FireEvent("onFaviconReady", icon); }
    void OnHistoryStackChanged(bool canBack, bool canForward) {
        FireEvent("onHistoryStackChanged", canBack, canForward);
    }
};
