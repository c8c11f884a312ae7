#include "base/VeltoThread.h"

#include <cstring>

#include "base/Log.h"

VELTO_LOG_MODULE("thread");

VeltoThread::VeltoThread(VeltoThreadClient* client, const char* name) : m_client(client), m_name(name) {
    const int result = pthread_create(&m_thread, nullptr, &VeltoThread::Entry, this);
    m_started = result == 0;
    if (!m_started) {
        VLOG_ERR("VeltoThread[%p]::Failed to create thread %s: %s\n", static_cast<void*>(this),
                 name ? name : "", strerror(result));
    }
}

VeltoThread::~VeltoThread() {
    m_client->ThreadTerm();
    Join();
}

void VeltoThread::Join() {
    if (!m_started || m_joined) {
        return;
    }
    pthread_join(m_thread, nullptr);
    m_joined = true;
}

void* VeltoThread::Entry(void* self) {
    auto* thread = static_cast<VeltoThread*>(self);
    if (thread->m_name != nullptr) {
        pthread_setname_np(pthread_self(), thread->m_name);
    }
    thread->m_client->ThreadProc();
    return nullptr;
}
