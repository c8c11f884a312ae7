#include "base/GMainRunner.h"

#include "base/Log.h"

VELTO_LOG_MODULE("gloop");

GMainRunner::GMainRunner(const char* name) : m_name(name) {
    VLOG_DBG("GMainRunner[%p]::%s::%s\n", static_cast<void*>(this), "GMainRunner", m_name.c_str());
    Init();
}

GMainRunner::~GMainRunner() {
    VLOG_DBG("GMainRunner[%p]::%s::%s\n", static_cast<void*>(this), "~GMainRunner", m_name.c_str());
    Term();
}

void GMainRunner::Init() {
    VLOG_DBG("GMainRunner[%p]::%s::%s\n", static_cast<void*>(this), "Init", m_name.c_str());
    m_loop = g_main_loop_new(nullptr, FALSE);
    m_context = g_main_context_ref(g_main_loop_get_context(m_loop));
    m_owner = pthread_self();
}

void GMainRunner::Run() {
    VT_ASSERT(m_loop);
    VLOG_DBG("GMainRunner[%p]::%s::%s\n", static_cast<void*>(this), "Run", m_name.c_str());
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopPending) {
            m_stopPending = false;
            VLOG_DBG("GMainRunner[%p]::%s::%s: stopped before it ran\n", static_cast<void*>(this), "Run",
                     m_name.c_str());
            return;
        }
    }
    // A stop that comes after the check above but before the loop runs is seen by this first callback.
    GSource* started = g_idle_source_new();
    g_source_set_priority(started, G_PRIORITY_HIGH);
    g_source_set_callback(started, &GMainRunner::OnStarted, this, nullptr);
    g_source_attach(started, m_context);
    g_main_loop_run(m_loop);
    g_source_destroy(started);
    g_source_unref(started);
}

gboolean GMainRunner::OnStarted(gpointer self) {
    auto* runner = static_cast<GMainRunner*>(self);
    const std::lock_guard<std::mutex> lock(runner->m_mutex);
    if (runner->m_stopPending) {
        runner->m_stopPending = false;
        g_main_loop_quit(runner->m_loop);
    }
    return G_SOURCE_REMOVE;
}

void GMainRunner::Stop() {
    VT_ASSERT(m_loop);
    VLOG_DBG("GMainRunner[%p]::%s::%s\n", static_cast<void*>(this), "Stop", m_name.c_str());
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!g_main_loop_is_running(m_loop)) {
        m_stopPending = true;
    }
    g_main_loop_quit(m_loop);
}

void GMainRunner::Term() {
    VT_ASSERT(m_loop);
    VT_ASSERT(m_context);
    VLOG_DBG("GMainRunner[%p]::%s::%s\n", static_cast<void*>(this), "Term", m_name.c_str());
    g_main_context_unref(m_context);
    m_context = nullptr;
    g_main_loop_unref(m_loop);
    m_loop = nullptr;
}
