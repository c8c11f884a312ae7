#pragma once

/// Makers of demuxers for the VM demuxer: by the kind of the URL, or by the first bytes of the resource.

#include <cstdint>
#include <memory>
#include <vector>

#include "downloader/RemoteFile.h"
#include "media/MMDemuxer.h"

class VMDemuxerFactory {
public:
    virtual ~VMDemuxerFactory() = default;
    /// Whether content that begins with `head` is this factory's.
    virtual bool ProbeData(const std::vector<uint8_t>& head) = 0;
    /// A demuxer, not opened, for the resource `file` was probed from; takes the file.
    virtual MMDemuxer* CreateFromFile(std::unique_ptr<RemoteFile> file, MMDemuxerClient* client) = 0;
    /// A demuxer opened with `url`, or null.
    virtual MMDemuxer* DemuxerCreate(const char* url, MMDemuxerClient* client) { return nullptr; }
};

/// FFmpeg's demuxers, for anything.
class DefaultDemuxerFactory : public VMDemuxerFactory {
public:
    bool ProbeData(const std::vector<uint8_t>& head) override { return true; }
    MMDemuxer* CreateFromFile(std::unique_ptr<RemoteFile> file, MMDemuxerClient* client) override;
    MMDemuxer* DemuxerCreate(const char* url, MMDemuxerClient* client) override;
};

/// Adaptive-streaming manifests: this build supports none.
class AdaptiveDemuxerFactory : public VMDemuxerFactory {
public:
    bool ProbeData(const std::vector<uint8_t>& head) override { return false; }
    MMDemuxer* CreateFromFile(std::unique_ptr<RemoteFile> file, MMDemuxerClient* client) override {
        return nullptr;
    }
    MMDemuxer* DemuxerCreate(const char* url, MMDemuxerClient* client) override;
};
