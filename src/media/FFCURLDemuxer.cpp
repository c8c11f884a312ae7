#include "media/FFCURLDemuxer.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "base/DebugModule.h"
#include "base/Lock.h"
#include "base/Log.h"
#include "downloader/RemoteFileManager.h"

VELTO_LOG_MODULE("demux")

namespace {

constexpr uint32_t kFileBufferSize = 0x400000;
constexpr int kIoBufferSize = 0x80000;

struct SharedPolicy {
    VT_Mutex lock;  // guards the field below
    RecoveryPolicy policy{10, 5, 10, 60000, 60000};
};

SharedPolicy& Shared() {
    static SharedPolicy shared;
    return shared;
}

// The reads and seeks that FFmpeg asks of the download engine log through the I/O layer's own module.
const DebugModule& IoLog() {
    static const DebugModule module("ffmpegio", "VELTO_DEBUG");
    return module;
}

const char* WhenceName(int whence) {
    return whence == SEEK_SET ? "SEEK_SET" : whence == SEEK_END ? "SEEK_END" : "SEEK_CUR";
}

}  // namespace

FFCURLDemuxer::FFCURLDemuxer(MMDemuxerClient* client) : FFDemuxer(client) {
    m_cancel.callback = [this] { return Cancel(); };
    {
        VT_AutoLock lock(Shared().lock);
        m_policy = Shared().policy;
    }
    // Every remote file needs the download thread.
    EnsureDownloader();
}

void FFCURLDemuxer::SetRecoveryPolicy(const RecoveryPolicy& policy) {
    VT_AutoLock lock(Shared().lock);
    Shared().policy = policy;
}

RecoveryPolicy FFCURLDemuxer::GetRecoveryPolicy() {
    VT_AutoLock lock(Shared().lock);
    return Shared().policy;
}

FFCURLDemuxer::~FFCURLDemuxer() {
    CloseNow();
    m_cancel.callback = nullptr;
    if (m_io != nullptr) {  // left by an open that failed after the context was made
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    m_file.reset();
}

int FFCURLDemuxer::Seek(double target) {
    m_seekPending = true;
    return FFDemuxer::Seek(target);
}

int FFCURLDemuxer::GetMeta(int32_t* width, int32_t* height, double* duration, bool* hasVideo, bool* hasAudio,
                           bool* seekable) {
    const int result = FFDemuxer::GetMeta(width, height, duration, hasVideo, hasAudio, seekable);
    if (result != kDemuxOk) {
        return result;
    }
    if (m_file && !m_file->IsSeekable()) {
        *seekable = false;
        *duration = std::nan("");
    }
    return kDemuxOk;
}

bool FFCURLDemuxer::Cancel() {
    const bool cancel = FFDemuxer::Cancel();
    if (cancel) {
        VLOG_OUT("Interrupt: I/O operation is to be cancelled\n");
    }
    return cancel;
}

AvFormatPtr FFCURLDemuxer::AllocateContext(const char* url) {
    VT_ASSERT(!m_file.get());
    if (url == nullptr || *url == '\0') {
        return nullptr;
    }
    VLOG_DBG("AllocateContext: %s\n", url);
    AvFormatPtr context(avformat_alloc_context());
    if (context == nullptr) {
        return nullptr;
    }
    m_file = std::make_unique<RemoteFile>(url, kFileBufferSize);
    if (client() != nullptr) {
        m_file->SetUserAgent(client()->GetUserAgent());
    }
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (m_file->OpenWithPolicy(&m_cancel, &m_policy) && buffer != nullptr) {
        m_io = avio_alloc_context(buffer, kIoBufferSize, 0, this, &FFCURLDemuxer::IoRead, nullptr,
                                  &FFCURLDemuxer::IoSeek);
        if (m_io != nullptr) {
            SetServedType(m_file->GetContentType());
            context->pb = m_io;
            context->flags |= AVFMT_FLAG_CUSTOM_IO;
            return context;
        }
    }
    av_free(buffer);
    m_file.reset();
    return nullptr;
}

void FFCURLDemuxer::DestroyContext(AvFormatPtr context) {
    VLOG_OUT("DestroyContext: %p\n", static_cast<void*>(context.get()));
    context.reset();  // before its I/O, which FFmpeg leaves to whoever made it
    if (m_io != nullptr) {
        avio_flush(m_io);
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    m_file.reset();
}

int FFCURLDemuxer::IoRead(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<FFCURLDemuxer*>(opaque);
    if (!self->m_file || size <= 0) {
        return -1;
    }
    const uint32_t read =
        self->m_file->ReadWithPolicy(buffer, uint32_t(size), &self->m_cancel, &self->m_policy);
    if (read >= 1) {
        VT_DBG(IoLog(), "io_read(%d): %u bytes\n", size, read);
        return int(read);
    }
    if (self->m_cancel.last) {
        return AVERROR_EXIT;
    }
    // FFmpeg takes 0 for "try again": the end of the file and a failed transfer must say which they are.
    return self->m_file->IsEndOfStream() ? AVERROR_EOF : AVERROR(EIO);
}

int64_t FFCURLDemuxer::IoSeek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<FFCURLDemuxer*>(opaque);
    if (!self->m_file) {
        VT_ERR(IoLog(), "Seek Failed(%lld, %d) -> %lld\n", (long long)offset, whence, -1LL);
        return -1;
    }
    if (whence == AVSEEK_SIZE) {
        return self->m_file->GetContentSize();
    }
    if (self->m_file->IsSeekable()) {
        const bool pending = self->m_seekPending.load();
        VT_DBG(IoLog(), "io_seek(%lld - > %lld, %s) for Seek action[%d]\n",
               (long long)self->m_file->GetPosition(), (long long)offset, WhenceName(whence), pending);
        const int64_t result =
            self->m_file->SeekOptimize(whence, offset, !pending, &self->m_cancel, &self->m_policy);
        self->m_seekPending = false;
        VT_OUT(IoLog(), "Seek(%lld, %d) -> %lld\n", (long long)offset, whence, (long long)result);
        return result <= 0 && self->m_cancel.last ? AVERROR_EXIT : result;
    }
    VT_OUT(IoLog(), "Check and Seek(%lld, %d)\n", (long long)offset, whence);
    return self->m_file->SeekInBuffer(whence, offset);
}
