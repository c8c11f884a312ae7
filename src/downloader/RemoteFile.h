#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/Lock.h"
#include "downloader/CancelCallback.h"
#include "downloader/DLDHttpClient.h"
#include "downloader/DLDHttpResponse.h"
#include "downloader/DLDTaskClient.h"
#include "downloader/FileBuffer.h"
#include "downloader/RecoveryPolicy.h"

class DLDMultiSchedulerThread;
class DLDTaskBase;

/// One HTTP or HTTPS URL as a file that is opened, read with blocking calls and repositioned.
///
/// One reader thread at a time calls the public operations; the "CURL" scheduler thread delivers the
/// response into the ring. The reader waits on the ring's condition, which every head line, accepted
/// block and transfer end signals, so it wakes at once; the poll interval only bounds how late it notices
/// a cancel or a stall. A stalled or failed transfer is replaced by a ranged one that starts where the
/// reader is. Offsets are 64-bit stream offsets. A `RemoteFileManager` must exist while a task is opened.
class RemoteFile : public DLDTaskClient, public DLDHttpClient {
public:
    /// `bufferSize` 0 gives a ring of 128 KiB. No transfer starts.
    explicit RemoteFile(const std::string& url, uint32_t bufferSize = 0);
    ~RemoteFile() override;
    RemoteFile(const RemoteFile&) = delete;
    RemoteFile& operator=(const RemoteFile&) = delete;

    /// Stops the transfer; no callback of it runs afterwards.
    void Close();

    /// The User-Agent of every request from now on; empty for the session's default.
    void SetUserAgent(const std::string& agent) { m_userAgent = agent; }

    bool IsSeekable();
    /// −1 until the head is complete, and when the server gives no size.
    int64_t GetContentSize();
    int64_t GetPosition();
    /// 0 until the head is complete.
    int GetHttpCode();
    /// The media type that the server named, in lower case and without its parameters; empty until the
    /// head is complete, and when it named none.
    std::string GetContentType();
    /// The transfer ended without error and every byte of it has been read: a read's 0 then means the
    /// end of the stream, not a failure.
    bool IsEndOfStream();

    // The simple family: `retries` further attempts, `timeoutMs` 0 waits without limit.
    bool Open(CancelCallback& cancel, int retries, int timeoutMs);
    /// Bytes copied, 1 to `length`; 0 at the end of the stream, when cancelled, or when the transfer
    /// failed and `tries` recoveries didn't bring it back (`IsEndOfStream` tells which).
    uint32_t Read(void* buffer, uint32_t length, CancelCallback& cancel, int tries, int timeoutMs);
    /// Always reopens at the target; SEEK_SET and SEEK_CUR only.
    bool Seek(int whence, int64_t offset, CancelCallback& cancel, int retries, int timeoutMs);

    // The policy family: null `cancel` never cancels, null `policy` takes the defaults.
    bool OpenWithPolicy(CancelCallback* cancel, const RecoveryPolicy* policy);
    /// `policy` must not be null.
    uint32_t ReadWithPolicy(void* buffer, uint32_t length, CancelCallback* cancel,
                            const RecoveryPolicy* policy);
    /// Moves inside the ring when it can, waits for a target a short way ahead when `allowWait`, and
    /// otherwise reopens there. Answers the position afterwards, the target itself at or past the end of
    /// the stream, and −1 when the reopen failed.
    int64_t SeekOptimize(int whence, int64_t offset, bool allowWait, CancelCallback* cancel,
                         const RecoveryPolicy* policy);
    /// Moves only inside the ring; answers the position afterwards.
    int64_t SeekInBuffer(int whence, int64_t offset);

    // DLDHttpClient, on the scheduler thread.
    bool OnHeadReceived(const char* line, int length) override;
    bool OnBodyReceived(const void* data, unsigned size) override;
    void OnHttpFinish(bool failed, int code) override;

private:
    enum class OpenResult { Opened, RangeFailed, BadHead, HttpFailed, NoResponse, Cancelled, TimedOut };
    struct RingRead {
        uint32_t size = 0;
        bool ended = false;
        bool failed = false;
        bool closed = false;  // no transfer: nothing will ever arrive
    };

    bool CreateTask(const char* name, int64_t offset);
    bool StartTask();
    OpenResult PollOpen(CancelCallback* cancel, int pollMs, int timeoutMs);
    OpenResult Decide();
    bool OpenURL(int64_t offset, int timeoutMs, int retries, CancelCallback& cancel);
    bool OpenURL(int64_t offset, CancelCallback* cancel, const RecoveryPolicy* policy);
    RingRead ReadOrWait(void* buffer, uint32_t length, int waitMs);
    bool ResumeWantedLocked() const;
    /// Where the body of the current response starts, −1 when a 206 doesn't say.
    int64_t BodyStartLocked() const;
    /// The transfer completed before the end of the resource that its head gave.
    bool EndedShortLocked() const;
    void ResumeTask();
    uint32_t ReadDataOnce(void* buffer, uint32_t length, CancelCallback& cancel, bool& recover);
    uint32_t ReadDataAndRecovery(void* buffer, uint32_t length, int timeoutMs, int tries,
                                 CancelCallback& cancel);
    bool Recovery(int timeoutMs, int tries, CancelCallback& cancel);
    uint32_t ReadDataOnce(void* buffer, uint32_t length, CancelCallback* cancel,
                          const RecoveryPolicy& policy);
    bool RecoveryTo(int64_t offset, CancelCallback* cancel, const RecoveryPolicy* policy);
    /// Replaces a failed or silent transfer at the read position, later the more often it has been in vain.
    bool Reconnect(CancelCallback* cancel, const RecoveryPolicy& policy);
    int64_t SeekTarget(int whence, int64_t offset);
    /// Under the lock: whether the bytes at `offt` are in the ring or will never come (the transfer ended);
    /// when so, the read index moves there.
    bool CheckDataReady(int64_t offt);
    int64_t WaitForData(int64_t target, CancelCallback* cancel, const RecoveryPolicy* policy);
    /// Ends the transfer and leaves the reader at `target`, at or past the end of the stream `response`
    /// describes; answers the target.
    int64_t PlaceAtEnd(int64_t target, const DLDHttpResponse& response);
    bool AtEnd();
    /// Sleeps `seconds` in 100 ms steps; false when cancelled.
    static bool SleepUnlessCanceled(int seconds, CancelCallback* cancel);
    static bool SleepMsUnlessCanceled(int ms, CancelCallback* cancel);
    static bool IsCanceled(CancelCallback* cancel) { return cancel != nullptr && cancel->IsCanceled(); }

    const std::string m_url;
    std::string m_userAgent;  // set before the transfers begin
    // Reader's thread only, never under the lock. The share keeps the scheduler alive as long as a task.
    std::shared_ptr<DLDMultiSchedulerThread> m_scheduler;
    std::unique_ptr<DLDTaskBase> m_task;
    uint32_t m_fruitless = 0;  // reconnections in a row that brought no byte

    VT_MutexCond m_lock;         // guards the fields below; signalled by every delivery
    bool m_ended = false;        // the current transfer completed: all of the body has arrived
    bool m_failed = false;       // the current transfer ended with a failure
    bool m_bodyStarted = false;  // the first body block of the current task has arrived
    bool m_atEnd = false;        // placed at the end by a seek: no transfer, and none is needed
    bool m_refused = false;      // the body can't be placed: no block of this transfer is taken
    bool m_autoPaused = false;   // the last block was refused and the transfer holds it
    uint32_t m_refusedSize = 0;
    int64_t m_openOffset = 0;   // where the current task was asked to start
    int64_t m_last_offt = 0;    // the read position after the last read or data-ready check
    uint64_t m_generation = 0;  // counts the ring's restarts
    // Its indices are guarded; its bytes are copied unlocked by the one reader and the one writer.
    FileBuffer m_buffer;
    DLDHttpResponse m_response;
};
