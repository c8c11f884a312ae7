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
#include <utility>
#include <vector>

namespace processes {

/// `root` and every process below it.
std::set<pid_t> Tree(pid_t root);
/// The command name of `pid`.
std::string Name(pid_t pid);
/// The memory that a process tree holds, counted in physical pages so that a page that several of its
/// processes map counts once, and a library that other programs on the machine map counts whole, however
/// many do: the figure doesn't move with the rest of the machine. The board's surfaces, which stand for the
/// chip's video memory outside the processes' RAM, are counted apart. Reads /proc/PID/pagemap, as root.
struct Pages {
    long long kib = 0;       // the distinct pages of the processes, the board's left out
    long long boardKiB = 0;  // the distinct pages of the board's memory that they map
};
Pages DistinctPages(pid_t root);
/// The CPU time that a process tree uses from the meter's making to `StopMs`, as the scheduler counts it to
/// the nanosecond for each thread (the user and system times of /proc/PID/stat come in whole 10 ms ticks a
/// process, too coarse for twenty idle seconds). It reads every thread of the tree every 100 ms, so that a
/// thread that ends takes at most what it used since the last reading with it.
///
/// It counts the trees of all `roots`, and each thread's share.
class CpuMeter {
public:
    explicit CpuMeter(std::set<pid_t> roots);
    ~CpuMeter();
    CpuMeter(const CpuMeter&) = delete;
    CpuMeter& operator=(const CpuMeter&) = delete;

    /// Reads once more, stops, and gives the time used, in milliseconds.
    double StopMs();
    /// After StopMs: what each thread used by "PROCESS/THREAD" names, in milliseconds, the most first.
    std::vector<std::pair<std::string, double>> ByThreadMs() const;

private:
    void Read();

    const std::set<pid_t> m_roots;
    std::map<pid_t, double> m_seen;  // each thread's time at its last reading, in nanoseconds
    double m_used = 0;
    std::map<std::string, double> m_byThread;  // in nanoseconds
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_reader;
};

/// What must end where it began in a long run: the descriptors and threads of a process, the processes
/// below it, the memory that veltoapp's processes among them have written, and that of each process by
/// its role, WebKit's included.
struct Census {
    size_t descriptors, threads, children;
    long long ourKiB;
    /// Each process's own memory by its role ("supervisor", "application", "web", "network"): what it
    /// has written, which is what a leak grows.
    std::map<std::string, long long> privateKiB;
};

/// The census once the processes have finished what the last round left them: their threads and children
/// unchanged over half a second.
Census Settled(pid_t root);

/// A long run's rounds, and the census every kCensusStep of them from the first step to the last. The
/// first kWarmUpCensuses fill caches and pools that then stay: the trends start after them.
inline constexpr int kCensusStep = 10;
inline constexpr int kRounds = 300;
inline constexpr size_t kWarmUpCensuses = 3;

/// A long run's censuses, one every kCensusStep rounds, as name=value lines: the first after the warm-up
/// ("first_...") and the last ("last_..."); how much our private memory, and each role's ("trend_pct_web"),
/// grew from the first to the last along the least-squares line through all of them after the warm-up, in
/// percent of the line's first value; and each census's memory, ours and each role's
/// ("private_kib_web_at_40").
void PrintCensuses(const std::vector<Census>& censuses);

}  // namespace processes
