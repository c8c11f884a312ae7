#include "browser/ZPNToolbarPlugin.h"

#include <cstring>

#include "base/Log.h"

VELTO_LOG_MODULE("zpnjsp");

namespace {

using DelegateCall = bool (ZPNPluginDelegate::*)();

struct PlainMethod {
    const char* name;
    const char* task;
    DelegateCall call;
};

constexpr PlainMethod kPlainMethods[] = {
    {"Reload", "zpnjsp:Reload", &ZPNPluginDelegate::Reload},
    {"Forward", "zpnjsp:Forward", &ZPNPluginDelegate::Forward},
    {"Backward", "zpnjsp:Backward", &ZPNPluginDelegate::Backward},
    {"ShowHistory", "zpnjsp:ShowHistory", &ZPNPluginDelegate::ShowHistory},
    {"ShowBookmark", "zpnjsp:ShowBookmark", &ZPNPluginDelegate::ShowBookmark},
};

}  // namespace

ZPNToolbarPlugin::ZPNToolbarPlugin(VTMainTask* mainTask) : ZPNCommonPlugin(mainTask) {
    for (const char* event : {"onURLChanged", "onTitleReady", "onFaviconReady", "onHistoryStackChanged"}) {
        AddEvent(event, false);
    }
    for (const char* method :
         {"Home", "Load", "Reload", "Forward", "Backward", "ShowHistory", "ShowBookmark"}) {
        AddMethod(method);
    }
}

bool ZPNToolbarPlugin::CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result,
                                  void* reserved) {
    VLOG_DBG("ZPNToolbarPlugin::CallMethod: %s\n", name != nullptr ? name : "");
    result.SetUndefined();
    if (name == nullptr || GetDelegate() == nullptr) {
        return false;
    }
    const bool home = strcmp(name, "Home") == 0;
    if ((home || strcmp(name, "Load") == 0) && args.size() == 1) {
        PostToDelegate(
            home ? "zpnjsp:Home" : "zpnjsp:Load",
            [url = args[0].GetString(), home](ZPNPluginDelegate& delegate) { delegate.Load(url, home); });
        return true;
    }
    for (const PlainMethod& method : kPlainMethods) {
        if (strcmp(name, method.name) == 0) {
            PostToDelegate(method.task,
                           [call = method.call](ZPNPluginDelegate& delegate) { (delegate.*call)(); });
            return true;
        }
    }
    return ZPNCommonPlugin::CallMethod(name, args, result, reserved);
}
