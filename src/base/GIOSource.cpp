#include "base/GIOSource.h"

#include "base/Log.h"

VELTO_LOG_MODULE("gloop");

GIOSource::GIOSource(int) {
    VLOG_DBG("%s[%p]\n", "GIOSource", static_cast<void*>(this));
}

GIOSource::~GIOSource() {
    VLOG_DBG("%s[%p]\n", "~GIOSource", static_cast<void*>(this));
    Remove();
}

void GIOSource::Remove() {
    if (m_watch != 0) {
        g_source_remove(m_watch);
        m_watch = 0;
    }
    if (m_channel != nullptr) {
        g_io_channel_unref(m_channel);
        m_channel = nullptr;
    }
}

void GIOSource::WatchFile(GIOHandler* handler) {
    if (handler == nullptr) {
        VLOG_DBG("Remove GIOHandler\n");
        Remove();
        m_handler = nullptr;
        return;
    }
    VLOG_DBG("Install GIOHandler\n");
    m_handler = handler;
    m_fd = handler->GetFd();
    if (m_fd > 0 && m_watch == 0) {
        m_channel = g_io_channel_unix_new(m_fd);
        g_io_channel_set_encoding(m_channel, nullptr, nullptr);
        g_io_channel_set_buffered(m_channel, FALSE);
        m_watch = g_io_add_watch(m_channel, G_IO_IN, &GIOSource::OnExecute, this);
    }
}

gboolean GIOSource::OnExecute(GIOChannel* channel, GIOCondition condition, gpointer self) {
    auto* source = static_cast<GIOSource*>(self);
    if (source->m_handler != nullptr) {
        VLOG_LOG("GIOSource[%p]::OnExecute(fd=%d), Handler(%p)\n", self, source->m_fd,
                 static_cast<void*>(source->m_handler));
        source->m_handler->OnRead(channel, condition);
    }
    return G_SOURCE_CONTINUE;
}

bool ReadFile(GIOChannel* channel, void* buffer, size_t size, size_t& read) {
    gsize got = 0;
    const GIOStatus status =
        g_io_channel_read_chars(channel, static_cast<gchar*>(buffer), size, &got, nullptr);
    read = got;
    if (status == G_IO_STATUS_ERROR) {
        VLOG_ERR("GIOError occured\n");
        return false;
    }
    return true;
}

void FlushFile(GIOChannel* channel) {
    g_io_channel_flush(channel, nullptr);
}
