#include "browser/ZPNPluginWrapper.h"

ZPNPluginWrapper::ZPNPluginWrapper(ZPNPluginBase* object) : m_object(object) {
    if (m_object != nullptr) {
        m_object->Attach(this);
    }
}

ZPNPluginWrapper::~ZPNPluginWrapper() {
    if (m_object != nullptr) {
        m_object->Detach(this);
        m_object = nullptr;
    }
}

bool ZPNPluginWrapper::hasMethod(const char* name) {
    return m_object != nullptr && m_object->hasMethod(name);
}

bool ZPNPluginWrapper::hasProperty(const char* name) {
    return m_object != nullptr && m_object->hasProperty(name);
}

bool ZPNPluginWrapper::hasEvent(const char* name) {
    return m_object != nullptr && m_object->hasEvent(name);
}

bool ZPNPluginWrapper::hasAttrEvent(const char* name) {
    return m_object != nullptr && m_object->hasAttrEvent(name);
}

bool ZPNPluginWrapper::SetProperty(const char* name, VJSValue& value) {
    return m_object != nullptr && m_object->SetProperty(name, value);
}

bool ZPNPluginWrapper::GetProperty(const char* name, VJSValue& out) {
    return m_object != nullptr && m_object->GetProperty(name, out);
}

bool ZPNPluginWrapper::CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result,
                                  void* reserved) {
    return m_object != nullptr && m_object->CallMethod(name, args, result, reserved);
}
