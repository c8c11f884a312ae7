#include "browser/ZPNPluginBase.h"

#include <algorithm>

#include "browser/ZPNPluginWrapper.h"

ZPNPluginBase::~ZPNPluginBase() {
    for (ZPNPluginWrapper* wrapper : m_attached) {
        wrapper->ForgetObject();
    }
    m_attached.clear();
    m_wrapper = nullptr;
}

void ZPNPluginBase::Attach(ZPNPluginWrapper* wrapper) {
    m_attached.push_back(wrapper);
    m_wrapper = wrapper;
}

void ZPNPluginBase::Detach(ZPNPluginWrapper* wrapper) {
    m_attached.erase(std::remove(m_attached.begin(), m_attached.end(), wrapper), m_attached.end());
    // An older wrapper going leaves the newer one in place.
    if (m_wrapper == wrapper) {
        m_wrapper = nullptr;
    }
}

void ZPNPluginBase::Dispatch(const char* name, std::list<VJSValue>& args) {
    if (m_wrapper == nullptr) {
        return;
    }
    VJSValue result;
    m_wrapper->DispatchEvent(name, args, result);
}

void ZPNPluginBase::FireEvent(const char* name) {
    std::list<VJSValue> args;
    Dispatch(name, args);
}

void ZPNPluginBase::FireEvent(const char* name, double number) {
    std::list<VJSValue> args(1);
    args.back().SetNumber(number);
    Dispatch(name, args);
}

void ZPNPluginBase::FireEvent(const char* name, const std::string& text) {
    std::list<VJSValue> args(1);
    args.back().SetString(text);
    Dispatch(name, args);
}

void ZPNPluginBase::FireEvent(const char* name, double number, const std::string& text) {
    std::list<VJSValue> args(2);
    args.front().SetNumber(number);
    args.back().SetString(text);
    Dispatch(name, args);
}

void ZPNPluginBase::FireEvent(const char* name, bool first, bool second) {
    std::list<VJSValue> args(2);
    args.front().SetBoolean(first);
    args.back().SetBoolean(second);
    Dispatch(name, args);
}
