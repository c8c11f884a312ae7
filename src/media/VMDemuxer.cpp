#include "media/VMDemuxer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/DebugModule.h"
#include "downloader/CancelCallback.h"
#include "downloader/RemoteFileManager.h"
#include "media/FFDemuxer.h"
#include "media/VMDemuxerManager.h"

namespace {

const DebugModule s_log("vmdemux", "VELTO_DEBUG");
constexpr uint32_t kProbeBuffer = 0x20000;
constexpr int64_t kProbeLength = 4096;
// A server that accepts and then says nothing must not hold the probe, and the player, for ever.
constexpr int kProbeOpenTimeoutMs = 60000;

bool ProbeEnabled() {
    static const bool enabled = getenv("VELTO_DEMUXER_PROBE") != nullptr;
    return enabled;
}

}  // namespace

bool IsVMDemuxEnabled() {
    static const bool enabled = getenv("VELTO_ENABLE_VMDEMUX") != nullptr;
    return enabled;
}

VMDemuxer::~VMDemuxer() {
    Close();
}

int VMDemuxer::Open(const char* uri) {
    const char* broken = uri == nullptr || *uri == '\0' ? "uri && (*uri)"
                         : m_demuxer                    ? "!m_demuxer.get()"
                         : m_file                       ? "!m_file.get()"
                                                        : nullptr;
    if (broken != nullptr) {
        VT_ERR(s_log, "ASSERTION FAILED!:%s\n", broken);
        return kDemuxFailed;
    }
    if (!ProbeEnabled()) {
        m_demuxer.reset(VMDemuxerManager::Instance().Create(uri, this));
        return m_demuxer ? kDemuxOk : kDemuxNoStream;
    }
    return OpenByProbe(uri);
}

int VMDemuxer::OpenByProbe(const char* uri) {
    // The probe reads through the download engine, whose thread may not run yet.
    EnsureDownloader();
    m_file = std::make_unique<RemoteFile>(uri, kProbeBuffer);
    CancelCallback cancel;
    cancel.callback = [this] { return IsCancelled(); };
    if (!m_file->Open(cancel, 0, kProbeOpenTimeoutMs)) {
        m_file.reset();
        return cancel.last ? kDemuxCancelled : kDemuxFailed;
    }
    const int64_t size = m_file->GetContentSize();
    const int64_t length = size >= 1 && size < kProbeLength ? size : kProbeLength;
    std::vector<uint8_t> head(size_t(length), 0);
    if (m_file->Read(head.data(), uint32_t(length), cancel, 0, 0) >= 1) {
        m_demuxer.reset(VMDemuxerManager::Instance().CreateByProbe(head, std::move(m_file), this));
    }
    m_file.reset();
    if (!m_demuxer) {
        return kDemuxNoStream;
    }
    // The factory makes the demuxer unopened: open it on the resource that was probed.
    const int opened = m_demuxer->Open(uri);
    if (opened != kDemuxOk) {
        m_demuxer.reset();
    }
    return opened;
}

int VMDemuxer::Seek(double target) {
    return m_demuxer ? m_demuxer->Seek(target) : kDemuxNoStream;
}

int VMDemuxer::CancelAction() {
    if (m_demuxer) {
        m_demuxer->CancelAction();
    }
    return 0;
}

bool VMDemuxer::SetInterrupt(bool on) {
    if (m_demuxer) {
        m_demuxer->SetInterrupt(on);
    }
    return true;
}

int VMDemuxer::Close() {
    if (m_demuxer) {
        m_demuxer->Close();
        m_demuxer.reset();
        m_file.reset();
    }
    return 0;
}

int VMDemuxer::Read(MMSample** out) {
    return m_demuxer ? m_demuxer->Read(out) : kDemuxNoStream;
}

int VMDemuxer::GetCodec(MMAudioCodec* audio, MMVideoCodec* video) {
    return m_demuxer ? m_demuxer->GetCodec(audio, video) : kDemuxNoStream;
}

int VMDemuxer::GetMeta(int32_t* width, int32_t* height, double* duration, bool* hasVideo, bool* hasAudio,
                       bool* seekable) {
    return m_demuxer ? m_demuxer->GetMeta(width, height, duration, hasVideo, hasAudio, seekable)
                     : kDemuxNoStream;
}

bool VMDemuxer::CanPlayType(const char* codec) {
    return client() != nullptr && client()->CanPlayType(codec);
}

bool VMDemuxer::IsCancelled() {
    return client() != nullptr && client()->IsCancelled();
}

std::string VMDemuxer::GetUserAgent() {
    return client() != nullptr ? client()->GetUserAgent() : std::string();
}

void* VMDemuxer::GetPagePrivate() {
    return client() != nullptr ? client()->GetPagePrivate() : nullptr;
}
