#pragma once

#include <list>
#include <memory>

#include "downloader/DLDSession.h"
#include "downloader/NamedClass.h"

using DLDSessionPtr = std::unique_ptr<DLDSession>;
using DLDSessionList = std::list<DLDSessionPtr>;

/// The transfer backend of `DLDMultiScheduler`. Every call but `Wakeup` comes from the scheduler's loop.
class DLDMultiSchedulerHelper : public NamedClass {
public:
    using NamedClass::NamedClass;

    /// A new session for `task`, or null.
    virtual DLDSessionPtr CreateSession(DLDTaskBase* task) = 0;
    virtual void DestorySession(DLDSessionPtr session) = 0;
    /// Registers the session's transfer with the engine.
    virtual void AppendSession(DLDSession* session) = 0;
    virtual void PauseSession(DLDSession* session) = 0;
    virtual void ResumeSession(DLDSession* session) = 0;
    virtual void RemoveSession(DLDSession* session) = 0;
    /// Runs the engine for one slice and hands back, by pointer, the sessions that finished without error
    /// (`fin`) and those that failed (`err`); `done` becomes true when no transfer is still running.
    /// False when the engine failed: the loop then ends.
    virtual bool RunOnce(bool* done, std::list<DLDSession*>& fin, std::list<DLDSession*>& err) = 0;
    /// Ends a slice that waits for the network early; any thread.
    virtual void Wakeup() = 0;
};
