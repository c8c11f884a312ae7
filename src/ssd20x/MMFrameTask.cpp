#include "ssd20x/MMFrameTask.h"

#include "base/Log.h"

VELTO_LOG_MODULE("mmtask")

MMFrameTask::MMFrameTask(std::string name)
    : m_name(std::move(name)), m_threadName(m_name.substr(0, kThreadNameLength)) {
    VLOG_DBG("Task[%s] created\n", m_name.c_str());
}

MMFrameTask::~MMFrameTask() {
    VLOG_DBG("Task[%s] destroy...\n", m_name.c_str());
    TaskStop();
}

void MMFrameTask::TaskStart() {
    VLOG_DBG("Task[%s] start...\n", m_name.c_str());
    m_thread.reset();
    {
        VT_AutoLock lock(m_lock);
        m_running = true;
    }
    m_thread = std::make_unique<VeltoThread>(this, m_threadName.c_str());
}

void MMFrameTask::TaskPause() {
    VLOG_DBG("Task[%s] pause...\n", m_name.c_str());
    VT_AutoLock lock(m_lock);
    m_paused = true;
    m_lock.Broadcast();
}

void MMFrameTask::TaskResume() {
    VLOG_DBG("Task[%s] resume...\n", m_name.c_str());
    VT_AutoLock lock(m_lock);
    m_paused = false;
    m_lock.Broadcast();
}

void MMFrameTask::TaskStop() {
    VLOG_DBG("Task[%s] stop...\n", m_name.c_str());
    m_thread.reset();
    VLOG_DBG("Task[%s] stop ok\n", m_name.c_str());
}

void MMFrameTask::ThreadTerm() {
    VLOG_DBG("Task[%s] signal to term\n", m_name.c_str());
    VT_AutoLock lock(m_lock);
    m_running = false;
    m_lock.Broadcast();
}

void MMFrameTask::TaskSleep(int64_t ms) {
    if (ms <= 0) {
        return;
    }
    const timespec deadline = MakeDeadline(int(ms));
    VT_AutoLock lock(m_lock);
    if (m_running) {
        m_lock.Wait(&deadline);
    }
}

void MMFrameTask::TaskSleepUnlessCounted(int64_t ms, const std::atomic<uint64_t>& count, uint64_t seen) {
    if (ms <= 0) {
        return;
    }
    const timespec deadline = MakeDeadline(int(ms));
    VT_AutoLock lock(m_lock);
    if (m_running && count.load() == seen) {
        m_lock.Wait(&deadline);
    }
}

void MMFrameTask::Wake() {
    VT_AutoLock lock(m_lock);
    m_lock.Broadcast();
}

bool MMFrameTask::ShouldContinueWork() {
    VT_AutoLock lock(m_lock);
    bool waited = false;
    while (m_running && m_paused) {
        if (!waited) {
            VLOG_DBG("Task[%s] paused\n", m_name.c_str());
        }
        waited = true;
        m_lock.Wait(nullptr);
    }
    return m_running;
}

bool MMFrameTask::TaskSlice() {
    TaskSleep(1000);
    return true;
}

void MMFrameTask::TaskLoop() {
    VLOG_DBG("Task[%s] waiting for start\n", m_name.c_str());
    // Asked under the lock, so that a Wake for what it waits for cannot come between the answer and the wait.
    for (;;) {
        VT_AutoLock lock(m_lock);
        if (!m_running || !WaitForStart()) {
            break;
        }
        const timespec deadline = MakeDeadline(100);
        m_lock.Wait(&deadline);
    }
    VLOG_DBG("Task[%s] starting\n", m_name.c_str());
    OnTaskStart();
    uint64_t slices = 0;
    while (ShouldContinueWork() && TaskSlice()) {
        VLOG_LOG("Task[%s] slice[%llu] done\n", m_name.c_str(), (unsigned long long)++slices);
    }
    VLOG_DBG("Task[%s] ending\n", m_name.c_str());
    OnTaskEnd();
}
