#pragma once

/// A demuxer that chooses its inner demuxer when it opens: by the kind of the URL, or with
/// VELTO_DEMUXER_PROBE by the first bytes of the resource. It passes its inner demuxer's questions on to
/// its own client.

#include <memory>

#include "downloader/RemoteFile.h"
#include "media/MMDemuxer.h"

class VMDemuxer : public MMDemuxer, public MMDemuxerClient {
public:
    explicit VMDemuxer(MMDemuxerClient* client) : MMDemuxer(client) {}
    ~VMDemuxer() override;

    const char* GetName() override { return "VMDEMUX"; }
    int Open(const char* uri) override;
    int Seek(double target) override;
    int CancelAction() override;
    bool SetInterrupt(bool on) override;
    int Close() override;
    int Read(MMSample** out) override;
    int GetCodec(MMAudioCodec* audio, MMVideoCodec* video) override;
    int GetMeta(int32_t* width, int32_t* height, double* duration, bool* hasVideo, bool* hasAudio,
                bool* seekable) override;

    bool CanPlayType(const char* codec) override;
    bool IsCancelled() override;
    void* GetPagePrivate() override;
    std::string GetUserAgent() override;

private:
    int OpenByProbe(const char* uri);

    std::unique_ptr<MMDemuxer> m_demuxer;
    std::unique_ptr<RemoteFile> m_file;
};

/// Whether VELTO_ENABLE_VMDEMUX is set; read once.
bool IsVMDemuxEnabled();
