#include "base/VeltoMsgQueue.h"

#include "base/Log.h"
#include "base/LogTrace.h"

VELTO_LOG_MODULE("msgque");

VeltoMsgQueue::~VeltoMsgQueue() {
    CleanUp(true);
}

bool VeltoMsgQueue::SendMessage(VeltoMsg* message) {
    VLOG_TRACE_SCOPE();
    std::unique_ptr<VeltoMsg> owned(message);
    owned->Run();
    VLOG_INF("Send VeltoMsg[%s] ok\n", owned->GetName());
    return true;
}

bool VeltoMsgQueue::PostMessage(VeltoMsg* message) {
    VLOG_TRACE_SCOPE();
    VT_ASSERT(message);
    VT_AutoLock lock(m_lock);
    m_queue.emplace_back(message);
    VLOG_INF("Post VeltoMsg[%s] ok\n", message->GetName());
    m_lock.Signal();
    return true;
}

bool VeltoMsgQueue::PeakMessage(VeltoMsg*& message, int timeout) {
    VLOG_TRACE_SCOPE();
    VT_AutoLock lock(m_lock);
    if (timeout < 0) {
        while (m_queue.empty() && !m_break) {
            m_lock.Wait(nullptr);
        }
    } else if (timeout > 0) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const timespec deadline = MakeDeadlineFrom(now, timeout);
        VLOG_LOG("CurrentTime[%ld:%ld], TimeoutTime[%ld,%ld]\n", static_cast<long>(now.tv_sec), now.tv_nsec,
                 static_cast<long>(deadline.tv_sec), deadline.tv_nsec);
        while (m_queue.empty() && !m_break) {
            if (m_lock.Wait(&deadline) == kWaitTimedOut) {
                VLOG_INF("Waiting for message timeout [%d]\n", timeout);
                break;
            }
        }
    }
    if (m_queue.empty()) {
        message = nullptr;
        return false;
    }
    message = m_queue.front().release();
    m_queue.pop_front();
    VLOG_INF("Got VeltoMsg[%s]\n", message->GetName());
    return true;
}

bool VeltoMsgQueue::HasMessage() {
    VLOG_TRACE_SCOPE();
    VT_AutoLock lock(m_lock);
    return !m_queue.empty();
}

void VeltoMsgQueue::CleanUp(bool broken) {
    std::deque<std::unique_ptr<VeltoMsg>> dropped;
    VT_AutoLock lock(m_lock);
    dropped.swap(m_queue);
    m_break = broken;
    m_lock.Signal();
}

bool VeltoMsgQueue::Clear() {
    VLOG_TRACE_SCOPE();
    CleanUp(false);
    return true;
}

void VeltoMsgQueue::Break() {
    VLOG_TRACE_SCOPE();
    VT_AutoLock lock(m_lock);
    m_break = true;
    m_lock.Signal();
}

void VeltoMsgQueue::UnBreak() {
    VLOG_TRACE_SCOPE();
    VT_AutoLock lock(m_lock);
    m_break = false;
}
