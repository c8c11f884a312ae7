#include "base/GIdleSource.h"

#include "base/Log.h"

VELTO_LOG_MODULE("gloop");

GIdleSource::GIdleSource() {
    VLOG_DBG("%s[%p]\n", "GIdleSource", static_cast<void*>(this));
}

GIdleSource::~GIdleSource() {
    VLOG_DBG("%s[%p]\n", "~GIdleSource", static_cast<void*>(this));
    if (m_id != 0) {
        g_source_remove(m_id);
    }
}

void GIdleSource::OnIdle(VeltoMsg* message, int priority) {
    if (priority > G_PRIORITY_DEFAULT_IDLE) {
        VLOG_WRN("To low priority [%d], reset it to G_PRIORITY_DEFAULT_IDLE\n", priority);
        priority = G_PRIORITY_DEFAULT_IDLE;
    }
    if (m_id == 0 && message != nullptr) {
        m_id = g_idle_add_full(priority, &GIdleSource::Execute, this, nullptr);
        if (m_id == 0) {
            VLOG_WRN("Failed to add Idle task[%p]\n", static_cast<void*>(message));
        }
        m_task = message;
    } else if (m_id != 0 && message == nullptr) {
        VLOG_DBG("Uninstall Idle task[%p]\n", static_cast<void*>(m_task));
        g_source_remove(m_id);
        m_task = nullptr;
        m_id = 0;
    }
}

gboolean GIdleSource::Execute(gpointer self) {
    auto* source = static_cast<GIdleSource*>(self);
    // Cleared before the run, so that the task may install itself again.
    source->m_id = 0;
    if (source->m_task != nullptr) {
        VLOG_LOG("Idle action[%p]\n", static_cast<void*>(source->m_task));
        source->m_task->Run();
    }
    return G_SOURCE_REMOVE;
}
