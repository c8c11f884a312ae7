// Opening and reconnecting a RemoteFile.

#include <unistd.h>

#include <algorithm>

#include "base/Log.h"
#include "downloader/DLDTaskBase.h"
#include "downloader/RemoteFile.h"

VELTO_LOG_MODULE("rmtfile");

namespace {

constexpr int kDefaultPollMs = 10;
constexpr int kDefaultRetryWaitS = 1;
constexpr int kRetryStepMs = 100;
constexpr int kSimpleRecoveryWaitS = 10;

int PollInterval(const RecoveryPolicy* policy) {
    return policy != nullptr && policy->pollInterval > 0 ? policy->pollInterval : kDefaultPollMs;
}

int RetryWait(const RecoveryPolicy* policy) {
    return policy != nullptr && policy->retryWait > 0 ? policy->retryWait : kDefaultRetryWaitS;
}

constexpr int64_t kOpenPatience = 2;  // the most open time-outs that all attempts of an open take

int64_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool Passed(const timespec& deadline) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec > deadline.tv_nsec);
}

}  // namespace

bool RemoteFile::SleepUnlessCanceled(int seconds, CancelCallback* cancel) {
    return SleepMsUnlessCanceled(seconds * 1000, cancel);
}

bool RemoteFile::SleepMsUnlessCanceled(int ms, CancelCallback* cancel) {
    VT_Mutex mutex;
    VT_Condition never(mutex);
    for (int waited = 0; waited < ms; waited += kRetryStepMs) {
        if (IsCanceled(cancel)) {
            return false;
        }
        const timespec deadline = MakeDeadline(std::min(kRetryStepMs, ms - waited));
        VT_AutoLock lock(mutex);
        never.Wait(&deadline);
    }
    return !IsCanceled(cancel);
}

// Called with the lock held: what the response says so far about the open.
RemoteFile::OpenResult RemoteFile::Decide() {
    if (!m_response.IsHeadComplete()) {
        return m_failed ? OpenResult::NoResponse : OpenResult::TimedOut;
    }
    const int code = m_response.GetHttpCode();
    if (code >= 200 && code <= 299) {
        if (m_response.GetFault() != nullptr) {
            return OpenResult::BadHead;
        }
        return BodyStartLocked() == m_openOffset ? OpenResult::Opened : OpenResult::RangeFailed;
    }
    if (code >= 400) {
        return OpenResult::HttpFailed;
    }
    // A failed transfer behind a redirect or an interim head gives no other answer.
    return code == 0 || m_failed ? OpenResult::NoResponse : OpenResult::TimedOut;
}

RemoteFile::OpenResult RemoteFile::PollOpen(CancelCallback* cancel, int pollMs, int timeoutMs) {
    const timespec deadline = MakeDeadline(timeoutMs);
    for (;;) {
        {
            VT_AutoLock lock(m_lock);
            OpenResult result = Decide();
            if (result == OpenResult::TimedOut) {
                const timespec wake = MakeDeadline(pollMs);
                m_lock.Wait(&wake);
                result = Decide();
            }
            if (result != OpenResult::TimedOut) {
                return result;
            }
        }
        if (IsCanceled(cancel)) {
            return OpenResult::Cancelled;
        }
        if (timeoutMs != 0 && Passed(deadline)) {
            return OpenResult::TimedOut;
        }
    }
}

bool RemoteFile::OpenURL(int64_t offset, int timeoutMs, int retries, CancelCallback& cancel) {
    if (cancel.IsCanceled()) {
        VLOG_DBG("Cancel opening file: %s\n", m_url.c_str());
        return false;
    }
    for (int attempt = 0; attempt <= retries; ++attempt) {
        if (!CreateTask("open", offset) || !StartTask()) {
            return false;
        }
        switch (PollOpen(&cancel, kDefaultPollMs, timeoutMs)) {
            case OpenResult::Opened:
                return true;
            case OpenResult::RangeFailed:
                VLOG_ERR("File Range check failed: %s\n", m_url.c_str());
                break;
            case OpenResult::BadHead:
                VLOG_ERR("File Open with a malformed head: %s\n", m_url.c_str());
                break;
            case OpenResult::HttpFailed:
                VLOG_ERR("File Open[%d] failed: %s\n", GetHttpCode(), m_url.c_str());
                return false;
            case OpenResult::NoResponse:
                VLOG_ERR("DNS resolve failed: %s\n", m_url.c_str());
                break;
            case OpenResult::Cancelled:
                VLOG_DBG("Cancel opening file: %s\n", m_url.c_str());
                m_task.reset();
                return false;
            case OpenResult::TimedOut:
                break;
        }
    }
    return false;
}

bool RemoteFile::OpenURL(int64_t offset, CancelCallback* outer, const RecoveryPolicy* policy) {
    const int retries = policy != nullptr ? static_cast<int>(policy->retries) : 0;
    const int timeoutMs = policy != nullptr ? policy->openTimeout : 0;
    // Every attempt together gets the open time-out twice: a server that accepts and never answers, or
    // answers nothing useful, must not hold the reader for all of its attempts and waits.
    const int64_t patienceMs = kOpenPatience * timeoutMs;
    const int64_t giveUp = NowMs() + patienceMs;
    bool expired = false;
    CancelCallback bounded;
    bounded.callback = [&] {
        expired = expired || (timeoutMs > 0 && NowMs() > giveUp);
        return IsCanceled(outer) || expired;
    };
    CancelCallback* cancel = &bounded;
    const auto at = static_cast<long long>(offset);
    VLOG_DBG("OpenURL[%lld]: %s\n", at, m_url.c_str());
    int attempt = 0;
    while (!IsCanceled(cancel) && attempt <= retries) {
        if (!CreateTask("open", offset)) {
            return false;
        }
        VLOG_DBG("Open [%d/%d] URL[%lld]:%s\n", attempt, retries, at, m_url.c_str());
        StartTask();
        switch (PollOpen(cancel, PollInterval(policy), timeoutMs)) {
            case OpenResult::Opened:
                VLOG_DBG("Open [%d/%d] URL[%lld] OK:%s\n", attempt, retries, at, m_url.c_str());
                return true;
            case OpenResult::RangeFailed:
            case OpenResult::BadHead:
                VLOG_ERR("File Range check failed: %s\n", m_url.c_str());
                m_task.reset();
                return false;
            case OpenResult::HttpFailed:
                VLOG_ERR("Failed[%d] to open [%d/%d] URL[%lld]:%s\n", GetHttpCode(), attempt, retries, at,
                         m_url.c_str());
                m_task.reset();
                return false;
            case OpenResult::NoResponse:
                VLOG_ERR("Failed[%d] to connect [%d/%d] URL[%lld]:%s\n", GetHttpCode(), attempt, retries, at,
                         m_url.c_str());
                break;
            case OpenResult::Cancelled:
            case OpenResult::TimedOut:
                break;
        }
        ++attempt;
        if (attempt <= retries && !SleepUnlessCanceled(RetryWait(policy), cancel)) {
            break;
        }
    }
    if (expired) {
        VLOG_ERR("Gave up opening after %lld ms [%d/%d] URL:%s\n", static_cast<long long>(patienceMs),
                 attempt, retries, m_url.c_str());
    } else if (IsCanceled(outer)) {
        VLOG_ERR("Cancel opening [%d/%d] URL:%s\n", attempt, retries, m_url.c_str());
    }
    return false;
}

bool RemoteFile::Open(CancelCallback& cancel, int retries, int timeoutMs) {
    return OpenURL(0, timeoutMs, retries, cancel);
}

bool RemoteFile::OpenWithPolicy(CancelCallback* cancel, const RecoveryPolicy* policy) {
    m_fruitless = 0;
    return OpenURL(0, cancel, policy);
}

bool RemoteFile::Recovery(int timeoutMs, int tries, CancelCallback& cancel) {
    for (int pass = 0; pass < tries; ++pass) {
        VLOG_OUT("Recovery[%u/%u] connection\n", static_cast<unsigned>(pass), static_cast<unsigned>(tries));
        int64_t offset = 0;
        {
            VT_AutoLock lock(m_lock);
            offset = m_last_offt;
        }
        if (OpenURL(offset, timeoutMs, 0, cancel)) {
            return true;
        }
        if (pass + 1 < tries && !SleepUnlessCanceled(kSimpleRecoveryWaitS, &cancel)) {
            return false;
        }
    }
    return false;
}

bool RemoteFile::RecoveryTo(int64_t offset, CancelCallback* cancel, const RecoveryPolicy* policy) {
    {
        VT_AutoLock lock(m_lock);
        VT_ASSERT(offset == m_last_offt);
    }
    if (policy == nullptr) {
        return false;
    }
    for (uint32_t pass = 0; pass < policy->retries; ++pass) {
        if (OpenURL(offset, cancel, policy)) {
            VLOG_OUT("Recovery[%u/%u] connection.OK\n", pass, policy->retries);
            return true;
        }
        if (!SleepUnlessCanceled(RetryWait(policy), cancel)) {
            return false;
        }
    }
    return false;
}
