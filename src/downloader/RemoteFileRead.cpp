// Reading and repositioning a RemoteFile.

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/Log.h"
#include "downloader/DLDTaskBase.h"
#include "downloader/RemoteFile.h"

VELTO_LOG_MODULE("rmtfile");

namespace {

constexpr int kDefaultPollMs = 10;
constexpr int64_t kSimpleStallMs = 30000;
constexpr int64_t kWaitAheadLimit = 0xFFFFF;
constexpr int kRangeNotSatisfiable = 416;
constexpr int64_t kPatience = 2;          // the most stall times a read waits for a byte
constexpr int64_t kFirstBackoffMs = 250;  // before the second reconnection in a row; doubled after
constexpr uint32_t kMostDoublings = 8;

bool IsStreamOffset(int64_t offset) {
    return offset < FileBuffer::kMaxOffset && offset > -FileBuffer::kMaxOffset;
}

int RetryWaitS(const RecoveryPolicy* policy) {
    constexpr int kDefaultRetryWaitS = 1;
    return policy != nullptr && policy->retryWait > 0 ? policy->retryWait : kDefaultRetryWaitS;
}

int64_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int PollInterval(const RecoveryPolicy* policy) {
    return policy != nullptr && policy->pollInterval > 0 ? policy->pollInterval : kDefaultPollMs;
}

}  // namespace

uint32_t RemoteFile::ReadDataOnce(void* buffer, uint32_t length, CancelCallback& cancel, bool& recover) {
    recover = false;
    const int64_t start = NowMs();
    while (!cancel.IsCanceled()) {
        const RingRead read = ReadOrWait(buffer, length, kDefaultPollMs);
        if (read.size > 0 || read.closed) {
            return read.size;
        }
        if (read.failed) {
            recover = true;
            return 0;
        }
        if (read.ended) {
            return 0;
        }
        if (NowMs() - start > kSimpleStallMs) {
            recover = true;
            return 0;
        }
    }
    return 0;
}

uint32_t RemoteFile::ReadDataAndRecovery(void* buffer, uint32_t length, int timeoutMs, int tries,
                                         CancelCallback& cancel) {
    bool recover = false;
    uint32_t size = ReadDataOnce(buffer, length, cancel, recover);
    // A server that answers every reconnection and then fails before sending a byte is not recovered.
    for (int fruitless = 0; size == 0 && recover; ++fruitless) {
        if (fruitless >= std::max(tries, 1) || !Recovery(timeoutMs, tries, cancel)) {
            VLOG_ERR("Recovery connection for read action failed\n");
            return 0;
        }
        size = ReadDataOnce(buffer, length, cancel, recover);
        if (size > 0) {
            VLOG_DBG("Got %u bytes after recovery\n", size);
        }
    }
    return size;
}

uint32_t RemoteFile::Read(void* buffer, uint32_t length, CancelCallback& cancel, int tries, int timeoutMs) {
    const uint32_t size = ReadDataAndRecovery(buffer, length, timeoutMs, tries, cancel);
    VLOG_DBG("Read %u bytes\n", size);
    return size;
}

uint32_t RemoteFile::ReadDataOnce(void* buffer, uint32_t length, CancelCallback* cancel,
                                  const RecoveryPolicy& policy) {
    const int pollMs = PollInterval(&policy);
    const auto stallMs = static_cast<int64_t>(policy.stallTime);
    const int64_t start = NowMs();
    // A server gets the stall time twice in all, reconnection included: once on the transfer the read
    // finds, once on one that replaces it. A server that holds its connections open must not hold the
    // reader for ever.
    CancelCallback bounded;
    bounded.callback = [&] {
        return IsCanceled(cancel) || (stallMs != 0 && NowMs() - start > kPatience * stallMs);
    };
    int64_t quietSince = start;
    bool reconnectedForStall = false;
    while (!bounded.IsCanceled()) {
        const RingRead read = ReadOrWait(buffer, length, pollMs);
        if (read.size > 0) {
            m_fruitless = 0;
            return read.size;
        }
        if (read.closed) {
            return 0;
        }
        if (read.ended) {
            VLOG_DBG("Stream EOS\n");
            return 0;
        }
        const bool stalled = stallMs != 0 && NowMs() - quietSince > stallMs;
        if (!read.failed && !stalled) {
            continue;
        }
        if (stalled) {
            if (reconnectedForStall) {
                break;
            }
            VLOG_OUT("Can not get Data more than 60S recover !!\n");
            reconnectedForStall = true;
        }
        if (!Reconnect(&bounded, policy)) {
            return 0;
        }
        quietSince = NowMs();
    }
    if (!IsCanceled(cancel)) {
        VLOG_ERR("No data for %lld ms: %s\n", static_cast<long long>(NowMs() - start), m_url.c_str());
    }
    return 0;
}

bool RemoteFile::Reconnect(CancelCallback* cancel, const RecoveryPolicy& policy) {
    // Reconnections in a row that brought no byte, across reads: a server that accepts every one and then
    // fails gets fewer and later ones, and then none.
    const uint32_t mostFruitless = std::max(policy.retries, 1u);
    if (m_fruitless >= mostFruitless) {
        VLOG_ERR("No byte after %u reconnections: %s\n", m_fruitless, m_url.c_str());
        return false;
    }
    if (m_fruitless > 0) {
        const int64_t backoff = std::min<int64_t>(int64_t{RetryWaitS(&policy)} * 1000,
                                                  kFirstBackoffMs << std::min(m_fruitless, kMostDoublings));
        if (!SleepMsUnlessCanceled(static_cast<int>(backoff), cancel)) {
            return false;
        }
    }
    ++m_fruitless;
    int64_t offset = 0;
    {
        VT_AutoLock lock(m_lock);
        offset = m_last_offt;
    }
    return RecoveryTo(offset, cancel, &policy);
}

uint32_t RemoteFile::ReadWithPolicy(void* buffer, uint32_t length, CancelCallback* cancel,
                                    const RecoveryPolicy* policy) {
    VT_ASSERT(policy);
    return ReadDataOnce(buffer, length, cancel, *policy);
}

bool RemoteFile::Seek(int whence, int64_t offset, CancelCallback& cancel, int retries, int timeoutMs) {
    if (cancel.IsCanceled()) {
        VLOG_DBG("Canceled by callback\n");
        return false;
    }
    if (!m_task || !IsSeekable()) {
        return false;
    }
    int64_t target = 0;
    if (whence == SEEK_SET) {
        target = offset;
    } else if (whence == SEEK_CUR) {
        target = GetPosition() + offset;
    } else {
        return false;
    }
    if (target < 0) {
        return false;
    }
    VLOG_DBG("SeekRange(%lld,0)\n", static_cast<long long>(target));
    return OpenURL(target, timeoutMs, retries, cancel);
}

int64_t RemoteFile::SeekTarget(int whence, int64_t offset) {
    if (!m_task && !AtEnd()) {
        return whence == SEEK_SET ? offset : -1;
    }
    if (!IsSeekable()) {
        return -1;
    }
    if (whence == SEEK_CUR) {
        return GetPosition() + offset;
    }
    // The end of a stream is not a position this reader offers.
    return whence == SEEK_END ? -1 : offset;
}

int64_t RemoteFile::SeekOptimize(int whence, int64_t offset, bool allowWait, CancelCallback* cancel,
                                 const RecoveryPolicy* policy) {
    // Offsets come from the stream's own contents: one that no stream reaches is no target, and a
    // position plus one that is still fits in 64 bits.
    if (!IsStreamOffset(offset)) {
        VLOG_ERR("No seek target at %lld from %d\n", static_cast<long long>(offset), whence);
        return -1;
    }
    const int64_t target = SeekTarget(whence, offset);
    VLOG_DBG("SeekOptimize(%lld)\n", static_cast<long long>(target));
    if (target < 0) {
        return GetPosition();
    }
    if (target >= FileBuffer::kMaxOffset) {
        return -1;
    }
    bool before = false;
    int64_t beyond = 0;
    DLDHttpResponse response;
    {
        VT_AutoLock lock(m_lock);
        if (m_task) {
            before = target < m_buffer.BuffIndex();
            beyond = target - m_buffer.WriteIndex();
            if (m_buffer.SeekBuffer(target)) {
                m_last_offt = target;
                return target;
            }
        }
        response = m_response;  // a reopen replaces it
    }
    // At or past the end there is nothing to fetch: the stream ends there.
    const int64_t size = response.IsHeadComplete() ? response.GetContentSize() : -1;
    if (size >= 0 && target >= size) {
        return PlaceAtEnd(target, response);
    }
    if (m_task && !before && allowWait && beyond <= kWaitAheadLimit) {
        return WaitForData(target, cancel, policy);
    }
    m_fruitless = 0;
    if (OpenURL(target, cancel, policy)) {
        return GetPosition();
    }
    // A server that knows no size says where the end is by refusing the range.
    if (GetHttpCode() == kRangeNotSatisfiable && size < 0) {
        return PlaceAtEnd(target, response);
    }
    VLOG_ERR("Seek to %lld failed: %s\n", static_cast<long long>(target), m_url.c_str());
    return -1;
}

int64_t RemoteFile::PlaceAtEnd(int64_t target, const DLDHttpResponse& response) {
    m_task.reset();
    VT_AutoLock lock(m_lock);
    const bool placed = m_buffer.Reset(target);  // SeekOptimize checked the target
    VT_ASSERT(placed);
    ++m_generation;
    // The head of the stream still holds: its size and whether it is seekable.
    m_response = response;
    m_atEnd = true;
    m_ended = true;
    m_failed = false;
    m_last_offt = target;
    VLOG_DBG("At the end: %lld\n", static_cast<long long>(target));
    return target;
}

bool RemoteFile::AtEnd() {
    VT_AutoLock lock(m_lock);
    return m_atEnd;
}

bool RemoteFile::CheckDataReady(int64_t offt) {
    VT_ASSERT(offt > m_buffer.BuffIndex());
    if (offt < m_buffer.WriteIndex() || m_ended) {
        m_last_offt = m_buffer.DiscardTo(offt);
        return true;
    }
    return false;
}

int64_t RemoteFile::WaitForData(int64_t target, CancelCallback* cancel, const RecoveryPolicy* policy) {
    const int pollMs = PollInterval(policy);
    const int64_t stallMs = policy != nullptr ? static_cast<int64_t>(policy->stallTime) : 0;
    // A transfer that stops bringing bytes is given up like a failed one after the stall time: a server
    // that holds its connection open must not hold the reader for ever.
    int64_t quietSince = NowMs();
    int64_t written = -1;
    while (!IsCanceled(cancel)) {
        bool failed = false;
        bool resume = false;
        {
            VT_AutoLock lock(m_lock);
            if (CheckDataReady(target)) {
                return m_last_offt;
            }
            if (m_buffer.WriteIndex() != written) {
                written = m_buffer.WriteIndex();
                quietSince = NowMs();
            }
            const bool stalled = stallMs != 0 && NowMs() - quietSince > stallMs;
            if (m_failed || stalled) {
                if (stalled) {
                    VLOG_OUT("No data for %lld ms ahead of %lld: reconnect\n",
                             static_cast<long long>(stallMs), static_cast<long long>(target));
                }
                failed = true;
                m_last_offt = target;
            } else if (m_autoPaused && m_refusedSize > 0) {
                // The bytes before the target are not wanted: make room for the held block.
                m_buffer.SkipData(m_refusedSize);
                m_refusedSize = 0;
                resume = true;
            } else {
                const timespec deadline = MakeDeadline(pollMs);
                m_lock.Wait(&deadline);
            }
        }
        if (failed) {
            if (!RecoveryTo(target, cancel, policy)) {
                // The ring waits at the target with nothing fetched from it: that is no position.
                VLOG_ERR("Seek to %lld failed: %s\n", static_cast<long long>(target), m_url.c_str());
                return IsCanceled(cancel) ? GetPosition() : -1;
            }
            return GetPosition();
        }
        if (resume) {
            ResumeTask();
        }
    }
    return GetPosition();
}

int64_t RemoteFile::SeekInBuffer(int whence, int64_t offset) {
    VT_AutoLock lock(m_lock);
    int64_t target = -1;
    if (!IsStreamOffset(offset)) {
        target = -1;
    } else if (whence == SEEK_SET && offset >= 0) {
        target = offset;
    } else if (whence == SEEK_CUR) {
        target = m_buffer.ReadIndex() + offset;
    }
    if (target >= 0 && m_buffer.SeekBuffer(target)) {
        m_last_offt = target;
        return target;
    }
    return m_buffer.ReadIndex();
}
