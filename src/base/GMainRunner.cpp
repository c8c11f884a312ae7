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
    g_main_loop_run(m_loop);
}

void GMainRunner::Stop() {
    VT_ASSERT(m_loop);
    VLOG_DBG("GMainRunner[%p]::%s::%s\n", static_cast<void*>(this), "Stop", m_name.c_str());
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
