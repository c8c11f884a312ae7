#pragma once

/// The registry of demuxer factories by demuxer type: 0 adaptive manifests, 1 everything else. Filled
/// at start-up; factories are not owned.

#include <map>
#include <memory>
#include <vector>

#include "media/VMDemuxerFactory.h"

class VMDemuxerManager {
public:
    static VMDemuxerManager& Instance();

    void Register(VMDemuxerFactory* factory, int type);
    static int GetDmxType(const char* url);
    /// An opened demuxer from the factories of the URL's type, then from the others; null when none opens.
    MMDemuxer* Create(const char* url, MMDemuxerClient* client);
    /// A demuxer, not opened, from the first factory that takes `head`.
    MMDemuxer* CreateByProbe(const std::vector<uint8_t>& head, std::unique_ptr<RemoteFile> file,
                             MMDemuxerClient* client);
    bool Empty() const { return m_factories.empty(); }

private:
    std::multimap<int, VMDemuxerFactory*> m_factories;
};
