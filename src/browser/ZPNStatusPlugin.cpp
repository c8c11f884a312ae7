#include "browser/ZPNStatusPlugin.h"

#include "base/Log.h"

VELTO_LOG_MODULE("zpnjsp");

ZPNStatusPlugin::ZPNStatusPlugin() {
    for (const char* event : {"onLoadingStarted", "onLoadingProgress", "onLoadingFinished",
                              "onLoadingAborted", "onLoadingFailed", "onPromptChanged"}) {
        AddEvent(event, false);
    }
}

void ZPNStatusPlugin::OnPromptChanged(const std::string& text) {
    VLOG_DBG("onPromptChanged:%s\n", text.c_str());
    FireEvent("onPromptChanged", text);
}
