#pragma once

/// A native application of the TV platform, started through the platform agent; it stands as the current
/// application until it ends.

#include <string>

#include "app/DFBAppBase.h"

class APMApp : public DFBAppBase {
public:
    APMApp(DFBAppMgr* manager, std::string name);

    bool Start() override;

protected:
    /// True when the native application has ended already.
    virtual bool DoWaitQuit();
    virtual bool DoStart();
    const std::string& GetName() const { return m_name; }

private:
    void DidStart();
    void WaitQuit();

    std::string m_name;
    WeakPtrFactory<APMApp> m_weakFactory{this};
};

/// A widget of the platform: one event to the platform agent.
class APMWidget : public APMApp {
public:
    APMWidget(DFBAppMgr* manager, std::string name, std::string argument);

protected:
    bool DoStart() override;

private:
    std::string m_argument;
};
