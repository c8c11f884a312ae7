#pragma once

/// A script object of the browser's own pages. It lives as long as its view; the engine owns only the thin
/// wrappers around it (`ZPNPluginWrapper`), and the object fires its events through the wrapper made last.
///
/// Main loop thread.

#include <list>
#include <string>
#include <vector>

#include "VJSObject.h"

class ZPNPluginWrapper;

class ZPNPluginBase : public VJSEventTargetObject {
public:
    ZPNPluginBase() = default;
    /// Detaches every wrapper that the engine still holds: none reaches the object afterwards.
    ~ZPNPluginBase() override;

    /// Called by the wrappers only.
    void Attach(ZPNPluginWrapper* wrapper);
    void Detach(ZPNPluginWrapper* wrapper);
    ZPNPluginWrapper* GetWrapper() const { return m_wrapper; }

protected:
    // Events through the current wrapper; dropped while none is attached.
    void FireEvent(const char* name);
    void FireEvent(const char* name, double number);
    void FireEvent(const char* name, const std::string& text);
    void FireEvent(const char* name, double number, const std::string& text);
    void FireEvent(const char* name, bool first, bool second);

private:
    void Dispatch(const char* name, std::list<VJSValue>& args);

    ZPNPluginWrapper* m_wrapper = nullptr;      // the one events go through
    std::vector<ZPNPluginWrapper*> m_attached;  // every live wrapper, the current one too
};
