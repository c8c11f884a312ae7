#include "base/GTimeSource.h"

#include "base/Log.h"

VELTO_LOG_MODULE("gloop");

GTimeSource::~GTimeSource() {
    VLOG_DBG("%s[%p]\n", "~GTimeSource", static_cast<void*>(this));
    Remove();
}

void GTimeSource::Remove() {
    if (m_timer != 0) {
        g_source_remove(m_timer);
        m_timer = 0;
    }
}

void GTimeSource::Start(GTimerClient* client, int period) {
    VLOG_DBG("%s[%p]::%s(%p, %d)\n", "GTimeSource", static_cast<void*>(this), "Start",
             static_cast<void*>(client), period);
    Remove();
    VT_ASSERT(!m_timer);
    m_client = client;
    if (client != nullptr) {
        m_timer = g_timeout_add(static_cast<guint>(period), &GTimeSource::SourceCallback, this);
    }
}

gboolean GTimeSource::SourceCallback(gpointer self) {
    if (self == nullptr) {
        VLOG_ERR("%s[%p]\n", "GTimeSource", self);
        return G_SOURCE_REMOVE;
    }
    return static_cast<GTimeSource*>(self)->OnExecute() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

bool GTimeSource::OnExecute() {
    const guint fired = m_timer;
    const bool again = m_client != nullptr && m_client->OnTimeout();
    VLOG_DBG("%s[%p]::%s => %d\n", "GTimeSource", static_cast<void*>(this), "OnExecute", again);
    if (m_timer != fired) {
        // The client restarted or stopped the timer inside: the fired timeout is gone, the new one stays.
        return false;
    }
    if (!again) {
        m_timer = 0;
    }
    return again;
}
