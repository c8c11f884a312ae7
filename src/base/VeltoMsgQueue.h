#pragma once

#include <deque>
#include <memory>

#include "base/Lock.h"
#include "base/VeltoTask.h"

/// A locked queue of owned messages with timed waits and a break flag. Any thread may post; usually one
/// thread takes.
class VeltoMsgQueue {
public:
    VeltoMsgQueue() = default;
    virtual ~VeltoMsgQueue();
    VeltoMsgQueue(const VeltoMsgQueue&) = delete;
    VeltoMsgQueue& operator=(const VeltoMsgQueue&) = delete;

    /// Runs `message` at once on the calling thread and deletes it; the queue is not involved.
    virtual bool SendMessage(VeltoMsg* message);
    /// Takes ownership and wakes one waiter.
    virtual bool PostMessage(VeltoMsg* message);
    /// Waits for a message: without limit for a negative `timeout`, not at all for 0, else up to `timeout`
    /// ms. A broken queue stops waiting but still hands out what it holds. The caller owns what it gets.
    virtual bool PeakMessage(VeltoMsg*& message, int timeout);
    virtual bool HasMessage();
    /// Deletes every queued message unrun, and clears a break.
    virtual bool Clear();
    virtual void Break();
    virtual void UnBreak();

private:
    void CleanUp(bool broken);

    VT_MutexCond m_lock;  // guards the fields below; signalled on every post, break and clean-up
    bool m_break = false;
    std::deque<std::unique_ptr<VeltoMsg>> m_queue;
};
