#include "base/VeltoRunner.h"

#include "base/Log.h"
#include "base/LogTrace.h"

VELTO_LOG_MODULE("msgque");

VeltoRunner::~VeltoRunner() {
    // The owner should have stopped the thread while its derived parts still lived; stop it here all the
    // same rather than leave it running or waiting for ever.
    if (m_thread) {
        m_running.store(false);
        m_queue.Break();
        m_thread.reset();
    }
}

void VeltoRunner::Run(const char* name) {
    VLOG_TRACE_SCOPE();
    VT_AutoLock lock(m_lock);
    VT_ASSERT(!m_thread.get());
    m_queue.UnBreak();
    m_running.store(true);
    m_thread = std::make_unique<VeltoThread>(this, name);
}

void VeltoRunner::PostTask(VeltoTask* task) {
    VLOG_TRACE_SCOPE();
    VT_ASSERT(m_thread.get());
    m_queue.PostMessage(task);
}

void VeltoRunner::PostQuit() {
    VLOG_TRACE_SCOPE();
    PostTask(new VeltoTask("--task-runner-request-self-quit--", &VeltoRunner::ThreadTerm, this));
}

void VeltoRunner::WaitQuit() {
    VLOG_TRACE_SCOPE();
    VT_ASSERT(m_thread.get());
    m_thread->Join();
    VT_AutoLock lock(m_lock);
    m_thread.reset();
}

void VeltoRunner::Shutdown() {
    VLOG_TRACE_SCOPE();
    VT_AutoLock lock(m_lock);
    VT_ASSERT(m_thread.get());
    // A plain runner waits for messages without limit: wake it, so that the join can't hang.
    m_running.store(false);
    m_queue.Break();
    m_thread.reset();
}

bool VeltoRunner::IsRunning() {
    VLOG_TRACE_SCOPE();
    VT_AutoLock lock(m_lock);
    return m_thread != nullptr && m_running.load();
}

VeltoMsg* VeltoRunner::PeakMessage(int timeout) {
    VLOG_LOG("Entr(%d)\n", timeout);
    VeltoMsg* message = nullptr;
    if (!m_queue.PeakMessage(message, timeout)) {
        VLOG_WRN("Got message[NULL]\n");
        return nullptr;
    }
    VLOG_LOG("Got message[%s]:%p\n", message->GetName(), static_cast<void*>(message));
    return message;
}

void VeltoRunner::ThreadProc() {
    m_threadId.store(std::this_thread::get_id());
    while (m_running.load()) {
        std::unique_ptr<VeltoMsg> message(PeakMessage());
        if (message) {
            message->Run();
        }
        message.reset();
        OnMsgProcessed();
    }
    m_threadId.store(std::thread::id());
}
