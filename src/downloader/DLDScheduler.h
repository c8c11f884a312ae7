#pragma once

#include "downloader/NamedClass.h"

class DLDTaskBase;

/// Serves download tasks: gives each a session and carries out its queued requests.
///
/// A task calls only `AppendTask`, `RemoveTask` and `UpdateTask`; the rest controls the scheduler itself.
class DLDScheduler : public NamedClass {
public:
    using NamedClass::NamedClass;

    virtual bool Stop() = 0;
    virtual bool Start() = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    /// Gives `task` a session, or wakes the scheduler for a task it serves already.
    virtual bool AppendTask(DLDTaskBase* task) = 0;
    /// Detaches `task`: once this returns, no callback reaches it.
    virtual bool RemoveTask(DLDTaskBase* task) = 0;
    /// `task` queued a request.
    virtual void UpdateTask(DLDTaskBase* task) = 0;
};
