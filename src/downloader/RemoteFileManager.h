#pragma once

#include <memory>

class DLDMultiSchedulerThread;

/// Holds the process-wide "CURL" download scheduler: the first holder creates and starts it, the last one
/// to go stops and destroys it. A caller keeps one around a piece of work; `EnsureDownloader` keeps one
/// until process exit. Any thread, but never the scheduler's own.
class RemoteFileManager {
public:
    RemoteFileManager();
    ~RemoteFileManager();
    RemoteFileManager(const RemoteFileManager&) = delete;
    RemoteFileManager& operator=(const RemoteFileManager&) = delete;

    /// The scheduler, or null while nobody holds one.
    static DLDMultiSchedulerThread* Downloader();
    /// A share of the scheduler for a reader's transfers, or null while nobody holds one.
    static std::shared_ptr<DLDMultiSchedulerThread> Share();

private:
    std::shared_ptr<DLDMultiSchedulerThread> m_scheduler;
};

/// Makes sure a scheduler exists from now until process exit.
void EnsureDownloader();
