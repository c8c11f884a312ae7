#pragma once

/// Runs one process: owns its DirectFB surface provider and its current application, starts the first one
/// and replaces the current one whenever it asks to be killed.
///
/// Starting, killing and replacing happen in tasks posted to the main task, one at a time on the main loop;
/// between a kill and the next start no application is current.

#include <memory>
#include <string>

#include "app/DFBAppBase.h"
#include "base/GMainTask.h"
#include "display/DFBSurfaceProvider.h"

class DFBAppCtx;

class DFBAppMgr {
public:
    /// Borrows the main task.
    explicit DFBAppMgr(GMainTask* task);
    virtual ~DFBAppMgr();
    DFBAppMgr(const DFBAppMgr&) = delete;
    DFBAppMgr& operator=(const DFBAppMgr&) = delete;

    /// Once per manager: parses the options, opens DirectFB, posts the first start and runs the loop; true
    /// after the loop has ended.
    virtual bool Start(int argc, char** argv, bool startDefault);
    virtual void SendCommand(const std::string& command, const std::string& argument);
    /// Deletes `app`, the current application, now, and posts the next start.
    virtual void KillApp(DFBAppBase* app, bool startDefault);
    /// Ends the main loop; any thread.
    virtual void Shutdown();
    virtual GMainTask* MainTask() { return m_task; }
    virtual DFBAppCtx* GetAppCtx() { return nullptr; }

    DFBSurfaceProvider* GetSurfaceProvider() const { return m_dfbctx.get(); }
    DFBAppBase* GetCurrentApp() const { return m_curapp.get(); }

protected:
    virtual void RunLoop() {}
    virtual void StartDefaultApp();
    virtual void StartNextApp();
    virtual void DoSendCommand(const std::string& command, const std::string& argument);
    virtual bool ParseCommandLine(int argc, char** argv);
    virtual bool InitContext(int argc, char** argv);
    /// The provider of every surface from now on; the manager owns it.
    void SetSurfaceProvider(std::unique_ptr<DFBSurfaceProvider> provider) { m_dfbctx = std::move(provider); }
    virtual void DoStartDefaultApp();
    virtual void DoStartNextApp();

    /// Deletes the current application first, then takes `app`.
    void SetCurrentApp(std::unique_ptr<DFBAppBase> app);
    std::unique_ptr<DFBAppBase> m_curapp;

private:
    GMainTask* m_task;
    std::unique_ptr<DFBSurfaceProvider> m_dfbctx;
    WeakPtrFactory<DFBAppMgr> m_weakFactory{this};
};
