#pragma once

/// The FFmpeg demuxer that reads through the download engine: its format context's byte I/O goes to a
/// `RemoteFile`, with the demuxer's cancellation asked between every poll of it.

#include <memory>

#include "downloader/CancelCallback.h"
#include "downloader/RecoveryPolicy.h"
#include "downloader/RemoteFile.h"
#include "media/FFDemuxer.h"

class FFCURLDemuxer : public FFDemuxer {
public:
    explicit FFCURLDemuxer(MMDemuxerClient* client);
    ~FFCURLDemuxer() override;

    /// How every demuxer made afterwards waits, retries and reconnects: {10, 5, 10, 60000, 60000}
    /// (ms, tries, s, ms, ms) unless changed. Any thread.
    static void SetRecoveryPolicy(const RecoveryPolicy& policy);
    static RecoveryPolicy GetRecoveryPolicy();

    const char* GetName() override { return "FFCURL"; }
    int Seek(double target) override;
    int GetMeta(int32_t* width, int32_t* height, double* duration, bool* hasVideo, bool* hasAudio,
                bool* seekable) override;
    bool Cancel() override;

protected:
    AvFormatPtr AllocateContext(const char* url) override;
    void DestroyContext(AvFormatPtr context) override;

private:
    static int IoRead(void* opaque, uint8_t* buffer, int size);
    static int64_t IoSeek(void* opaque, int64_t offset, int whence);

    std::atomic<bool> m_seekPending{false};
    std::unique_ptr<RemoteFile> m_file;
    std::string m_servedType;     // as the server named it at the opening
    AVIOContext* m_io = nullptr;  // owned; FFmpeg never frees a custom I/O context
    CancelCallback m_cancel;
    RecoveryPolicy m_policy;
};
