#include "media/VMDemuxerManager.h"

#include <cstring>

#include "base/DebugModule.h"
#include "base/Log.h"
#include "media/FFDemuxer.h"

VELTO_LOG_MODULE("mmdemux")

namespace {

const DebugModule s_vmdemux("vmdemux", "VELTO_DEBUG");

bool Contains(const char* url, const char* part) {
    return strstr(url, part) != nullptr;
}

}  // namespace

VMDemuxerManager& VMDemuxerManager::Instance() {
    static VMDemuxerManager manager;
    return manager;
}

void VMDemuxerManager::Register(VMDemuxerFactory* factory, int type) {
    const auto range = m_factories.equal_range(type);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == factory) {
            return;
        }
    }
    m_factories.emplace(type, factory);
}

int VMDemuxerManager::GetDmxType(const char* url) {
    if (Contains(url, ".mp4") || Contains(url, "m3u8")) {
        return 1;
    }
    for (const char* manifest : {".mpd", ".MPD", ".Mpd", "ism/Manifest", "ism/manifest"}) {
        if (Contains(url, manifest)) {
            return 0;
        }
    }
    return 1;
}

MMDemuxer* VMDemuxerManager::Create(const char* url, MMDemuxerClient* client) {
    const int type = GetDmxType(url);
    for (const auto& [kind, factory] : m_factories) {
        if (kind == type) {
            if (MMDemuxer* demuxer = factory->DemuxerCreate(url, client)) {
                VLOG_DBG("Find DmxType is %d\n", type);
                return demuxer;
            }
        }
    }
    for (const auto& [kind, factory] : m_factories) {
        if (kind != type) {
            if (MMDemuxer* demuxer = factory->DemuxerCreate(url, client)) {
                return demuxer;
            }
        }
    }
    return nullptr;
}

MMDemuxer* VMDemuxerManager::CreateByProbe(const std::vector<uint8_t>& head, std::unique_ptr<RemoteFile> file,
                                           MMDemuxerClient* client) {
    for (const auto& [kind, factory] : m_factories) {
        if (factory->ProbeData(head)) {
            return factory->CreateFromFile(std::move(file), client);
        }
    }
    return nullptr;
}

MMDemuxer* DefaultDemuxerFactory::CreateFromFile(std::unique_ptr<RemoteFile> file, MMDemuxerClient* client) {
    file.reset();
    return CreateFFDemuxer(client);
}

MMDemuxer* DefaultDemuxerFactory::DemuxerCreate(const char* url, MMDemuxerClient* client) {
    std::unique_ptr<MMDemuxer> demuxer(CreateFFDemuxer(client));
    if (demuxer->Open(url) != kDemuxOk) {
        return nullptr;
    }
    return demuxer.release();
}

MMDemuxer* AdaptiveDemuxerFactory::DemuxerCreate(const char* url, MMDemuxerClient* client) {
    VT_OUT(s_vmdemux, "Not Support Dash !! please set ENABLE_VELTO_DASH = 1 to build!!!!\n");
    return nullptr;
}
