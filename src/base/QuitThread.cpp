#include "base/QuitThread.h"

#include "base/Log.h"

VELTO_LOG_MODULE("proc");

QuitThread::QuitThread(QuitThreadClient* client) : m_client(client) {
    m_thread = std::make_unique<VeltoThread>(this, "quit");
    VLOG_OUT("Start waiting for quit signal\n");
}

QuitThread::~QuitThread() {
    m_thread.reset();
}

void QuitThread::Signal() {
    VT_AutoLock lock(m_lock);
    m_quit = true;
    m_lock.Signal();
}

void QuitThread::ThreadTerm() {
    VT_AutoLock lock(m_lock);
    m_quit = true;
    m_client = nullptr;
    m_lock.Signal();
}

void QuitThread::ThreadProc() {
    QuitThreadClient* client = nullptr;
    {
        VT_AutoLock lock(m_lock);
        while (!m_quit) {
            m_lock.Wait(nullptr);
        }
        client = m_client;
    }
    if (client == nullptr) {
        return;  // destroyed before any request
    }
    VLOG_OUT("Quit signal received\n");
    client->OnQuit();
    VLOG_OUT("Signal client Quit done\n");
}
