#pragma once

// The processes that page_bench measures, read from /proc: the tree below a process, its memory and CPU
// time, and the census of what a long run must end with as it began.

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace processes {

/// `root` and every process below it.
std::set<pid_t> Tree(pid_t root);
/// The command name of `pid`.
std::string Name(pid_t pid);
/// The proportional set size of the whole tree, in KiB, the board's memory left out.
long long PssKiB(pid_t root);
/// The CPU time that a process tree uses from the meter's making to `StopMs`, as the scheduler counts it to
/// the nanosecond for each thread (the user and system times of /proc/PID/stat come in whole 10 ms ticks a
/// process, too coarse for twenty idle seconds). It reads every thread of the tree every 100 ms, so that a
/// thread that ends takes at most what it used since the last reading with it.
class CpuMeter {
public:
    explicit CpuMeter(pid_t root);
    ~CpuMeter();
    CpuMeter(const CpuMeter&) = delete;
    CpuMeter& operator=(const CpuMeter&) = delete;

    /// Reads once more, stops, and gives the time used, in milliseconds.
    double StopMs();

private:
    void Read();

    const pid_t m_root;
    std::map<pid_t, double> m_seen;  // each thread's time at its last reading, in nanoseconds
    double m_used = 0;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_reader;
};

/// What must end where it began in a long run: the descriptors and threads of a process, the processes
/// below it, and the memory of our own processes among them (WebKit's are not ours).
struct Census {
    size_t descriptors, threads, children;
    long long ourKiB;
};

/// The census once the processes have finished what the last round left them: their threads and children
/// unchanged over half a second.
Census Settled(pid_t root);

/// A long run's rounds, and the census every kCensusStep of them from the first step to the last.
inline constexpr int kCensusStep = 30;
inline constexpr int kRounds = 300;

/// A long run's censuses, one every kCensusStep rounds, as name=value lines: the first ("at30_...") and the
/// last ("at300_..."), how much our private memory grew from the first to the last along the least-squares
/// line through all of them, in percent of the line's first value, and each census's memory.
void PrintCensuses(const std::vector<Census>& censuses);

}  // namespace processes
