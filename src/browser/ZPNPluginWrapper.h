#pragma once

/// What the engine receives and owns for a browser script object: it hands every query and call to the
/// object, never deletes it, and answers "not handled" once the object is gone.
///
/// Main loop thread.

#include "browser/ZPNPluginBase.h"

class ZPNPluginWrapper : public VJSEventTargetObject {
public:
    explicit ZPNPluginWrapper(ZPNPluginBase* object);
    ~ZPNPluginWrapper() override;

    bool hasMethod(const char* name) override;
    bool hasProperty(const char* name) override;
    bool hasEvent(const char* name) override;
    bool hasAttrEvent(const char* name) override;
    bool SetProperty(const char* name, VJSValue& value) override;
    bool GetProperty(const char* name, VJSValue& out) override;
    bool CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result, void* reserved) override;

    /// Called by the object when it goes.
    void ForgetObject() { m_object = nullptr; }
    ZPNPluginBase* GetObject() const { return m_object; }

private:
    ZPNPluginBase* m_object;  // not owned; null once detached
};
