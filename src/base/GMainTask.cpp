#include "base/GMainTask.h"

#include "base/Log.h"

VELTO_LOG_MODULE("gloop");

GMainTask& GMainTask::Instance() {
    static GMainTask task;
    return task;
}

GMainTask::GMainTask() : m_runner("main") {
    VLOG_OUT("GMainTask[%p]::GMainTask\n", static_cast<void*>(this));
}

GMainTask::~GMainTask() {
    VLOG_OUT("GMainTask[%p]::~GMainTask\n", static_cast<void*>(this));
    m_runner.Stop();
}

void GMainTask::Run() {
    VLOG_OUT("GMainTask[%p]::%s\n", static_cast<void*>(this), "Run");
    m_runner.Run();
}

void GMainTask::Stop() {
    VLOG_OUT("GMainTask[%p]::%s\n", static_cast<void*>(this), "Stop");
    m_runner.Stop();
}

void GMainTask::PostTask(VeltoTask* task) {
    VT_ASSERT(task);
    VLOG_LOG("GMainTask[%p]::%s::[%s]\n", static_cast<void*>(this), "PostTask", task->GetName());
    if (m_runner.IsOwnerThread()) {
        m_messages.AppendMsg(task);
    } else {
        m_messages.PostMsg(task);
    }
}

void GMainTask::OnIdle(VeltoMsg* message) {
    VLOG_LOG("GMainTask[%p]::%s\n", static_cast<void*>(this), "OnIdle");
    m_idle.OnIdle(message, kIdlePriority);
}

void GMainTask::WatchFile(GIOHandler* handler) {
    VLOG_DBG("GMainTask[%p]::%s\n", static_cast<void*>(this), "WatchFile");
    m_io.WatchFile(handler);
}
