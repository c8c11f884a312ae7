#pragma once

/// What every browser script object with a delegate offers: a generic dialog whose answer comes back as
/// "onDialogResponse", and the request to quit. What a method changes is posted to the main loop and done
/// there, never inside the page's call.
///
/// Main loop thread. Borrows the main task and the delegate.

#include <functional>

#include "base/VTMainTask.h"
#include "browser/ZPNDialogClient.h"
#include "browser/ZPNPluginBase.h"
#include "browser/ZPNPluginDelegate.h"

class ZPNCommonPlugin : public ZPNPluginBase, public ZPNDialogClient {
public:
    explicit ZPNCommonPlugin(VTMainTask* mainTask);
    ~ZPNCommonPlugin() override;

    bool CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result, void* reserved) override;
    void OnDialogResponse(const std::string& text) override;

    void SetDelegate(ZPNPluginDelegate* delegate) { m_delegate = delegate; }
    ZPNPluginDelegate* GetDelegate() const { return m_delegate; }

protected:
    /// Runs `action` on the delegate from a main-loop task, if the object and a delegate are still there
    /// then. `name` is a string literal.
    void PostToDelegate(const char* name, std::function<void(ZPNPluginDelegate&)> action);

private:
    void RunOnDelegate(const std::function<void(ZPNPluginDelegate&)>& action);

    VTMainTask* m_mainTask;
    ZPNPluginDelegate* m_delegate = nullptr;
    WeakPtrFactory<ZPNCommonPlugin> m_weakFactory{this};  // last: queued calls find the object gone
};
