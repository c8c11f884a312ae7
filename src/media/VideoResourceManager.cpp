#include "media/VideoResourceManager.h"

#include <atomic>

namespace {

std::atomic<VideoResourceManager*> g_instance{nullptr};

}  // namespace

VideoResourceManager* VideoResourceManager::Instance() {
    return g_instance.load();
}

void VideoResourceManager::SetInstance(VideoResourceManager* manager) {
    g_instance = manager;
}

VideoResourceManager::~VideoResourceManager() {
    for (;;) {
        VideoResourceClient* client = nullptr;
        {
            VT_AutoLock lock(m_lock);
            if (m_clients.empty()) {
                break;
            }
            client = m_clients.front();
            m_clients.pop_front();
        }
        // It unregisters itself from its destructor and finds itself gone.
        delete client;
    }
}

void VideoResourceManager::Register(VideoResourceClient* client) {
    VT_AutoLock lock(m_lock);
    m_clients.push_back(client);
}

void VideoResourceManager::Unregister(VideoResourceClient* client) {
    VT_AutoLock lock(m_lock);
    m_clients.remove(client);
}

void VideoResourceManager::Acquire(VideoResourceClient* requester) {
    VT_AutoLock lock(m_lock);
    bool listed = false;
    for (VideoResourceClient* client : m_clients) {
        if (client == requester) {
            listed = true;
        } else {
            client->onResourceRevoked();
        }
    }
    if (!listed) {
        m_clients.push_back(requester);
    }
    requester->onResourceRequire();
}
