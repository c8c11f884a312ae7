#include "browser/ZPNCommonPlugin.h"

#include <cmath>

#include "base/Log.h"

VELTO_LOG_MODULE("zpnjsp");

ZPNCommonPlugin::ZPNCommonPlugin(VTMainTask* mainTask) : m_mainTask(mainTask) {
    VT_ASSERT(mainTask);
    AddEvent("onDialogResponse", false);
    AddMethod("ShowDialog");
    AddMethod("RequestQuit");
}

ZPNCommonPlugin::~ZPNCommonPlugin() {
    ForgetAsDialogClient();
}

void ZPNCommonPlugin::PostToDelegate(const char* name, std::function<void(ZPNPluginDelegate&)> action) {
    m_mainTask->PostTask(
        new VeltoTask(name, &ZPNCommonPlugin::RunOnDelegate, m_weakFactory.GetWeakPtr(), std::move(action)));
}

void ZPNCommonPlugin::RunOnDelegate(const std::function<void(ZPNPluginDelegate&)>& action) {
    if (m_delegate != nullptr) {
        action(*m_delegate);
    }
}

bool ZPNCommonPlugin::CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result, void*) {
    result.SetUndefined();
    if (name == nullptr || m_delegate == nullptr) {
        return false;
    }
    const std::string method = name;
    if (method == "ShowDialog") {
        if (args.size() != 3 || args[0].GetType() != VJSValue::Number ||
            args[1].GetType() != VJSValue::String || args[2].GetType() != VJSValue::String) {
            return false;
        }
        const double number = args[0].GetNumber();
        const int type =
            std::isfinite(number) && std::fabs(number) < 2147483647.0 ? static_cast<int>(number) : 0;
        PostToDelegate("zpnjsp:ShowDialog",
                       [this, type, title = args[1].GetString(), message = args[2].GetString()](
                           ZPNPluginDelegate& delegate) { delegate.ShowDialog(this, type, title, message); });
        return true;
    }
    if (method == "RequestQuit") {
        PostToDelegate("zpnjsp:RequestQuit", [](ZPNPluginDelegate& delegate) { delegate.RequestQuit(); });
        return true;
    }
    return false;
}

void ZPNCommonPlugin::OnDialogResponse(const std::string& text) {
    FireEvent("onDialogResponse", text);
}
