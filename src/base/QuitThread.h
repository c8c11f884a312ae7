#pragma once

#include <memory>

#include "base/Lock.h"
#include "base/VeltoThread.h"

/// What the quit thread calls, once, after a quit was requested.
class QuitThreadClient {
public:
    virtual ~QuitThreadClient() = default;
    virtual void OnQuit() = 0;
};

/// Turns a quit request into an orderly shutdown on an ordinary thread. A process quits once: the flag is
/// never reset. Destroyed before a request, it ends without calling its client.
class QuitThread : public VeltoThreadClient {
public:
    explicit QuitThread(QuitThreadClient* client);
    ~QuitThread() override;

    /// Any thread.
    void Signal();

    void ThreadProc() override;
    void ThreadTerm() override;

private:
    VT_MutexCond m_lock;  // guards the two fields below
    bool m_quit = false;
    QuitThreadClient* m_client;
    VeltoThreadPtr m_thread;
};
