#pragma once

/// Lets one player at a time use the hardware decoder: the last to ask takes it from every other.
///
/// Every operation holds the manager's lock, callbacks included, so that two acquisitions are strictly
/// ordered; a callback must not call back into the manager.

#include <list>

#include "base/Lock.h"
#include "media/VideoResourceClient.h"

class VideoResourceManager {
public:
    /// The process's manager; null before InitVideoPlayback and after TermVideoPlayback.
    static VideoResourceManager* Instance();
    static void SetInstance(VideoResourceManager* manager);

    VideoResourceManager() = default;
    /// Deletes the clients still listed, in list order.
    ~VideoResourceManager();
    VideoResourceManager(const VideoResourceManager&) = delete;
    VideoResourceManager& operator=(const VideoResourceManager&) = delete;

    void Register(VideoResourceClient* client);
    void Unregister(VideoResourceClient* client);
    /// Revokes every other client, then tells `requester` it has the decoder.
    void Acquire(VideoResourceClient* requester);

private:
    VT_Mutex m_lock;  // guards m_clients and serialises every operation
    std::list<VideoResourceClient*> m_clients;
};
