#include "downloader/RemoteFile.h"

#include <strings.h>

#include <algorithm>

#include "base/Log.h"
#include "downloader/DLDMultiSchedulerThread.h"
#include "downloader/DLDTaskBase.h"
#include "downloader/RemoteFileManager.h"

VELTO_LOG_MODULE("rmtfile");

namespace {

constexpr uint32_t kDefaultBufferSize = 0x20000;
constexpr uint32_t kMinBlock = 1024;  // the least libcurl takes
// libcurl's receive buffer is a block: each one costs the reader a wake-up, and each byte of it memory.
constexpr uint32_t kMaxBlock = 1024 * 1024;

// Large blocks make fewer hand-overs on a fast network; a quarter of the ring still fits while the
// reader keeps up to half of it unread.
uint32_t BlockSizeFor(uint32_t capacity) {
    return std::clamp(capacity / 4, kMinBlock, kMaxBlock);
}

}  // namespace

RemoteFile::RemoteFile(const std::string& url, uint32_t bufferSize)
    : m_url(url), m_buffer(bufferSize != 0 ? bufferSize : kDefaultBufferSize) {}

RemoteFile::~RemoteFile() {
    Close();
}

void RemoteFile::Close() {
    m_task.reset();
    m_scheduler.reset();
    VT_AutoLock lock(m_lock);
    m_atEnd = false;
}

bool RemoteFile::IsSeekable() {
    VT_AutoLock lock(m_lock);
    return m_response.IsHeadComplete() && !m_response.IsNotSeekable();
}

int64_t RemoteFile::GetContentSize() {
    VT_AutoLock lock(m_lock);
    return m_response.IsHeadComplete() ? m_response.GetContentSize() : -1;
}

int64_t RemoteFile::GetPosition() {
    VT_AutoLock lock(m_lock);
    return m_buffer.ReadIndex();
}

int RemoteFile::GetHttpCode() {
    VT_AutoLock lock(m_lock);
    return m_response.IsHeadComplete() ? m_response.GetHttpCode() : 0;
}

std::string RemoteFile::GetContentType() {
    VT_AutoLock lock(m_lock);
    if (!m_response.IsHeadComplete()) {
        return {};
    }
    for (const auto& [key, value] : m_response.GetHeaders()) {
        if (strcasecmp(key.c_str(), "Content-Type") == 0) {
            return DLDHttpResponse::MediaType(value);
        }
    }
    return {};
}

bool RemoteFile::IsEndOfStream() {
    VT_AutoLock lock(m_lock);
    return (m_task || m_atEnd) && m_ended && m_buffer.DataSize() == 0;
}

bool RemoteFile::CreateTask(const char* name, int64_t offset) {
    m_task.reset();
    if (offset < 0 || offset > FileBuffer::kMaxOffset) {
        VLOG_ERR("No task[%s] at offset %lld: %s\n", name, static_cast<long long>(offset), m_url.c_str());
        return false;
    }
    if (!m_scheduler) {
        m_scheduler = RemoteFileManager::Share();
    }
    DLDMultiSchedulerThread* m_thread = m_scheduler.get();
    VT_ASSERT(m_thread);
    m_task = std::make_unique<DLDTaskBase>(m_url.c_str(), m_thread, this);
    VLOG_DBG("Create[%s] task[%lld-]: %s\n", name, static_cast<long long>(offset), m_url.c_str());
    m_task->SetURL(m_url);
    m_task->m_userAgent = m_userAgent;
    m_task->m_blockSize = BlockSizeFor(m_buffer.Capacity());
    if (offset >= 1) {
        m_task->SetRange(offset, 0);
    }
    if (VeltoLogModule().IsEnabled(LogLevel::Inf)) {
        m_task->SetVerbose(1);
    }
    VT_AutoLock lock(m_lock);
    const bool placed = m_buffer.Reset(offset);  // the offset was checked above
    VT_ASSERT(placed);
    ++m_generation;
    m_response.Reset();
    m_openOffset = offset;
    m_last_offt = offset;
    m_ended = false;
    m_failed = false;
    m_bodyStarted = false;
    m_atEnd = false;
    m_refused = false;
    m_autoPaused = false;
    m_refusedSize = 0;
    return true;
}

bool RemoteFile::StartTask() {
    return m_task && m_task->Start();
}

bool RemoteFile::ResumeWantedLocked() const {
    // Only once the held block fits, so that a slow reader doesn't make the transfer offer it in vain.
    return m_autoPaused && m_buffer.DataSize() <= m_buffer.Capacity() / 2;
}

void RemoteFile::ResumeTask() {
    if (m_task) {
        m_task->Resume();
    }
}

RemoteFile::RingRead RemoteFile::ReadOrWait(void* buffer, uint32_t length, int waitMs) {
    RingRead result;
    if (!m_task) {
        result.closed = true;
        return result;
    }
    // The bytes are copied out without the lock, so that the transfer goes on meanwhile: the writer
    // never overwrites bytes beyond the read index, and only this thread moves it.
    int64_t from = 0;
    uint64_t generation = 0;
    uint32_t ready = 0;
    {
        VT_AutoLock lock(m_lock);
        if (m_buffer.DataSize() == 0 && !m_ended && !m_failed && waitMs > 0) {
            const timespec deadline = MakeDeadline(waitMs);
            m_lock.Wait(&deadline);
        }
        from = m_buffer.ReadIndex();
        generation = m_generation;
        ready = std::min(length, m_buffer.DataSize());
        // Taken with the count: the last block and the end may land while the bytes are copied, and
        // an end seen after the count would hide that block.
        result.ended = m_ended;
        result.failed = m_failed;
    }
    m_buffer.LoadAt(from, buffer, ready);
    bool resume = false;
    {
        VT_AutoLock lock(m_lock);
        // A new body restarts the ring: what was copied meanwhile belongs to the old one.
        if (generation == m_generation && m_buffer.ReadIndex() == from) {
            result.size = m_buffer.SkipData(ready);
        }
        m_last_offt = m_buffer.ReadIndex();
        resume = ResumeWantedLocked();
    }
    if (resume) {
        ResumeTask();
    }
    return result;
}

int64_t RemoteFile::BodyStartLocked() const {
    constexpr int kPartialContent = 206;
    if (m_response.GetHttpCode() != kPartialContent) {
        return 0;
    }
    return m_response.HasRange() ? m_response.GetRangeStart() : -1;
}

bool RemoteFile::OnHeadReceived(const char* line, int length) {
    VT_AutoLock lock(m_lock);
    // The transfer hands on the trailers after a chunked body, before its end, as head lines: they are no
    // new head, and must not replace what the head said of the stream.
    if (m_bodyStarted && !m_ended && !m_failed) {
        VLOG_DBG("Trailer ignored: %.*s", std::max(length, 0), line != nullptr ? line : "");
        return true;
    }
    m_response.OnHeadReceived(line, length);
    m_failed = false;
    m_ended = false;
    m_bodyStarted = false;
    m_lock.Broadcast();
    const int code = m_response.GetHttpCode();
    if (!m_response.IsHeadComplete() || code < 200 || code > 299) {
        return true;
    }
    // Refusing the head fails the transfer before a byte of a body that can't be placed arrives.
    if (m_response.GetFault() != nullptr) {
        VLOG_ERR("Refused a head with %s: %s\n", m_response.GetFault(), m_url.c_str());
        return false;
    }
    if (BodyStartLocked() != m_openOffset) {
        VLOG_ERR("Refused a body from %lld for one from %lld: %s\n",
                 static_cast<long long>(BodyStartLocked()), static_cast<long long>(m_openOffset),
                 m_url.c_str());
        return false;
    }
    return true;
}

bool RemoteFile::OnBodyReceived(const void* data, unsigned size) {
    int64_t at = 0;
    {
        VT_AutoLock lock(m_lock);
        if (!m_response.IsHeadComplete()) {
            m_response.MarkHeadComplete();
        }
        if (m_refused) {
            return false;
        }
        if (!m_bodyStarted) {
            m_bodyStarted = true;
            // Only a body that starts at the offset asked for belongs in the ring, which waits there.
            if (BodyStartLocked() != m_openOffset) {
                VLOG_ERR("Refused a body from %lld for one from %lld: %s\n",
                         static_cast<long long>(BodyStartLocked()), static_cast<long long>(m_openOffset),
                         m_url.c_str());
                // The transfer stays held until the reader replaces it.
                m_refused = true;
                m_failed = true;
                m_lock.Broadcast();
                return false;
            }
        }
        bool accepted = false;
        if (m_buffer.Capacity() < size) {
            VLOG_ERR("Buffer capacity is too small to save write block\n");
        } else if (m_buffer.DataSize() <= m_buffer.Capacity() / 2) {
            accepted = m_buffer.ReserveBlock(size) != 0;
        }
        if (!accepted) {
            m_autoPaused = true;
            m_refusedSize = size;
            return false;
        }
        at = m_buffer.WriteIndex();
    }
    // Copied without the lock, into slots that the reader can neither read nor seek to until committed.
    m_buffer.StoreAt(at, data, size);
    {
        VT_AutoLock lock(m_lock);
        m_buffer.CommitWrite(size);
        m_autoPaused = false;
        m_refusedSize = 0;
        VLOG_DBG("Receive %lld/%lld bytes\n", static_cast<long long>(m_buffer.WriteIndex()),
                 static_cast<long long>(m_response.GetContentSize()));
    }
    // Told after the lock is let go: a reader woken under it would only wait again, for the lock.
    m_lock.Broadcast();
    return true;
}

bool RemoteFile::EndedShortLocked() const {
    const int64_t end = std::max(m_response.GetPromisedEnd(), m_response.GetContentSize());
    if (end < 0 || m_buffer.WriteIndex() >= end) {
        return false;
    }
    VLOG_ERR("Transfer ended at %lld, short of %lld: %s\n", static_cast<long long>(m_buffer.WriteIndex()),
             static_cast<long long>(end), m_url.c_str());
    return true;
}

void RemoteFile::OnHttpFinish(bool failed, int code) {
    VT_AutoLock lock(m_lock);
    VLOG_DBG("RemoteFile::OnHttpFinish(%d, %d)\n", failed ? 1 : 0, code);
    if (failed || m_refused) {
        if (!m_response.IsHeadComplete() || !m_bodyStarted) {
            m_response.MarkFailed(code);
        }
        m_failed = true;
        m_ended = false;
    } else {
        // A body that stops before the end it promised is a failure to recover from, never the end.
        m_failed = EndedShortLocked();
        m_ended = !m_failed;
    }
    m_lock.Broadcast();
}
