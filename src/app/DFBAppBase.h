#pragma once

/// What an application manager starts, holds as its current application and kills.
///
/// Main loop thread. An application asks to be killed by a posted task and is deleted by its manager there.

#include "base/WeakPtr.h"
#include "display/VTEvent.h"

class DFBAppMgr;
class VTSitePatch;

class DFBAppBase {
public:
    explicit DFBAppBase(DFBAppMgr* manager);
    virtual ~DFBAppBase();
    DFBAppBase(const DFBAppBase&) = delete;
    DFBAppBase& operator=(const DFBAppBase&) = delete;

    virtual bool Start();
    virtual bool IsDFBApp() { return false; }
    virtual void OnSystemOOM(int level) {}
    /// A key that came over IPC.
    virtual bool InjectEvent(const VTEvent& event) { return false; }
    virtual void EnableInput(bool enable) {}
    /// Whether the manager starts the default application once this one is killed.
    virtual bool NeedAppMgrStartDefaultApp();
    virtual void SetSitePatch(VTSitePatch* patch) {}

    /// Asks the manager, once, to kill this application in a later task.
    void KillSelf();
    /// Has the manager delete this application now: nothing may touch it after the call.
    void DoKillSelf();

protected:
    DFBAppMgr* GetAppMgr() const { return m_appmgr; }
    WeakPtr<DFBAppBase> GetAppWeakPtr() { return m_weakFactory.GetWeakPtr(); }

    DFBAppMgr* const m_appmgr;  // not owned; the applications assert it by this name

private:
    bool m_killing = false;
    WeakPtrFactory<DFBAppBase> m_weakFactory{this};
};
