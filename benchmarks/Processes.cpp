#include "Processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <thread>
#include <unordered_set>
#include <utility>

namespace processes {

namespace {

// The ids that name entries of `folder` (/proc, or a process's task folder).
std::vector<pid_t> Ids(const std::string& folder) {
    std::vector<pid_t> ids;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (const pid_t id = atoi(entry->d_name); id > 0) {
                ids.push_back(id);
            }
        }
        closedir(dir);
    }
    return ids;
}

// The parent of every process, read from /proc.
std::map<pid_t, pid_t> Parents() {
    std::map<pid_t, pid_t> parents;
    for (pid_t pid : Ids("/proc")) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        // The name in brackets may hold spaces: the fields after it count from its end.
        size_t end = line.rfind(')');
        std::istringstream rest(end == std::string::npos ? "" : line.substr(end + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        parents[pid] = parent;
    }
    return parents;
}

// The sum of the smaps figures named `fields` ("Pss:") over the mappings of `pid`, in KiB. The board's
// memory stands for the chip's video memory, which on the TV lies outside the processes' RAM: it is left
// out.
long long ProcessKiB(pid_t pid, std::initializer_list<const char*> fields) {
    long long total = 0;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    bool board = false;
    while (std::getline(smaps, line)) {
        // A mapping's head line begins with its address range; the lines of its figures with a name.
        const std::string range = line.substr(0, line.find(' '));
        if (range.find('-') != std::string::npos &&
            range.find_first_not_of("0123456789abcdef-") == std::string::npos) {
            board = line.find(" /memfd:velto-board") != std::string::npos;
            continue;
        }
        for (const char* field : fields) {
            long long value = 0;
            if (!board && line.rfind(field, 0) == 0 &&
                sscanf(line.c_str() + strlen(field), "%lld", &value) == 1) {
                total += value;
            }
        }
    }
    return total;
}

constexpr uint64_t kPagePresent = 1ull << 63;
constexpr uint64_t kPageFrameMask = (1ull << 55) - 1;
constexpr size_t kPagemapChunk = 4096;  // entries read at once

// Adds the physical frames of the pages that `pid` has present to `frames`, those of the board's memory to
// `board`. Only the mappings that hold pages are read: WebKit reserves address space by the terabyte.
void AddFrames(pid_t pid, std::unordered_set<uint64_t>& frames, std::unordered_set<uint64_t>& board) {
    const std::string folder = "/proc/" + std::to_string(pid);
    const int pagemap = open((folder + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC);
    if (pagemap < 0) {
        return;
    }
    const long pageSize = sysconf(_SC_PAGESIZE);
    std::ifstream smaps(folder + "/smaps");
    std::string line;
    uint64_t start = 0, end = 0;
    bool isBoard = false;
    std::vector<uint64_t> entries(kPagemapChunk);
    while (std::getline(smaps, line)) {
        const std::string range = line.substr(0, line.find(' '));
        if (range.find('-') != std::string::npos &&
            range.find_first_not_of("0123456789abcdef-") == std::string::npos) {
            sscanf(range.c_str(), "%lx-%lx", &start, &end);
            isBoard = line.find(" /memfd:velto-board") != std::string::npos;
            continue;
        }
        long long rss = 0;
        if (line.rfind("Rss:", 0) != 0 || sscanf(line.c_str() + 4, "%lld", &rss) != 1 || rss == 0) {
            continue;
        }
        std::unordered_set<uint64_t>& into = isBoard ? board : frames;
        for (uint64_t page = start / pageSize; page < end / pageSize;) {
            const size_t count = std::min<uint64_t>(kPagemapChunk, end / pageSize - page);
            const ssize_t got =
                pread(pagemap, entries.data(), count * sizeof(uint64_t), page * sizeof(uint64_t));
            if (got <= 0) {
                break;
            }
            for (size_t i = 0; i < size_t(got) / sizeof(uint64_t); ++i) {
                if ((entries[i] & kPagePresent) != 0 && (entries[i] & kPageFrameMask) != 0) {
                    into.insert(entries[i] & kPageFrameMask);
                }
            }
            page += size_t(got) / sizeof(uint64_t);
        }
    }
    close(pagemap);
}

// What the process alone has written: what a leak grows, whatever other processes share with it. The pages
// of a file that it alone maps now but has not written count as its own clean ones, or not, with what else
// runs on the machine: they are left out.
long long ProcessPrivateKiB(pid_t pid) {
    return ProcessKiB(pid, {"Private_Dirty:"});
}

size_t Entries(const std::string& folder) {
    size_t count = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(dir);
    }
    return count;
}

// What `pid` is in a tree whose root is `root`. Command names are cut to fifteen characters.
std::string Role(pid_t pid, pid_t root) {
    const std::string name = Name(pid);
    if (pid == root) {
        return "root";
    }
    if (name == "veltoapp") {
        return "application";
    }
    if (name.rfind("WPEWebProcess", 0) == 0) {
        return "web";
    }
    if (name.rfind("WPENetworkProce", 0) == 0) {
        return "network";
    }
    return name;
}

Census Count(pid_t pid) {
    const std::set<pid_t> tree = Tree(pid);
    Census census{Entries("/proc/" + std::to_string(pid) + "/fd"),
                  Entries("/proc/" + std::to_string(pid) + "/task"),
                  tree.size() - 1,
                  0,
                  {}};
    for (pid_t member : tree) {
        const long long kib = ProcessPrivateKiB(member);
        census.ourKiB += Name(member) == "veltoapp" ? kib : 0;
        census.privateKiB[Role(member, pid)] += kib;
    }
    return census;
}

// The growth along the least-squares line through `values`, taken at equal steps, from its first value
// to its last, in percent of its first.
double TrendPercent(const std::vector<double>& values) {
    const double n = static_cast<double>(values.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double x = static_cast<double>(i);
        sx += x;
        sy += values[i];
        sxx += x * x;
        sxy += x * values[i];
    }
    if (values.size() < 2) {
        return 0;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double first = (sy - slope * sx) / n;
    return first > 0 ? 100.0 * slope * (n - 1) / first : 0;
}

}  // namespace

std::set<pid_t> Tree(pid_t root) {
    std::map<pid_t, pid_t> parents = Parents();
    std::set<pid_t> tree{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parents) {
            if (tree.count(parent) > 0 && tree.insert(pid).second) {
                grew = true;
            }
        }
    }
    return tree;
}

Pages DistinctPages(pid_t root) {
    std::unordered_set<uint64_t> frames, board;
    for (pid_t pid : Tree(root)) {
        AddFrames(pid, frames, board);
    }
    const long long pageKiB = sysconf(_SC_PAGESIZE) / 1024;
    return Pages{static_cast<long long>(frames.size()) * pageKiB,
                 static_cast<long long>(board.size()) * pageKiB};
}

CpuMeter::CpuMeter(std::set<pid_t> roots) : m_roots(std::move(roots)) {
    // Threads that are there now count from this reading on; any that start later, from their start.
    Read();
    m_used = 0;
    m_byThread.clear();
    m_reader = std::thread([this] {
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; })) {
            lock.unlock();
            Read();
            lock.lock();
        }
    });
}

CpuMeter::~CpuMeter() {
    if (m_reader.joinable()) {
        StopMs();
    }
}

double CpuMeter::StopMs() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_one();
    m_reader.join();
    Read();
    return m_used / 1e6;
}

void CpuMeter::Read() {
    std::set<pid_t> trees;
    for (pid_t root : m_roots) {
        const std::set<pid_t> tree = Tree(root);
        trees.insert(tree.begin(), tree.end());
    }
    for (pid_t pid : trees) {
        const std::string process = Name(pid);
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        for (pid_t tid : Ids(tasks)) {
            std::ifstream schedstat(tasks + "/" + std::to_string(tid) + "/schedstat");
            double onCpu = 0;
            if (schedstat >> onCpu) {
                auto seen = m_seen.emplace(tid, 0.0).first;
                m_used += onCpu - seen->second;
                if (onCpu > seen->second) {
                    std::ifstream comm(tasks + "/" + std::to_string(tid) + "/comm");
                    std::string thread;
                    std::getline(comm, thread);
                    m_byThread[process + "/" + thread] += onCpu - seen->second;
                }
                seen->second = onCpu;
            }
        }
    }
}

std::vector<std::pair<std::string, double>> CpuMeter::ByThreadMs() const {
    std::vector<std::pair<std::string, double>> threads;
    for (const auto& [name, used] : m_byThread) {
        threads.emplace_back(name, used / 1e6);
    }
    std::sort(threads.begin(), threads.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    return threads;
}

std::string Name(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

Census Settled(pid_t root) {
    Census census = Count(root);
    for (int same = 0, round = 0; same < 5 && round < 100; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Census next = Count(root);
        same = next.threads == census.threads && next.children == census.children ? same + 1 : 0;
        census = next;
    }
    return census;
}

void PrintCensuses(const std::vector<Census>& censuses) {
    if (censuses.size() <= kWarmUpCensuses) {
        return;
    }
    const Census& first = censuses[kWarmUpCensuses];
    for (const auto& [when, census] :
         {std::pair<const char*, const Census&>{"first", first}, {"last", censuses.back()}}) {
        printf("%s_fds=%zu\n%s_threads=%zu\n%s_children=%zu\n%s_private_kib=%lld\n", when, census.descriptors,
               when, census.threads, when, census.children, when, census.ourKiB);
    }
    std::vector<double> ours;
    for (size_t i = kWarmUpCensuses; i < censuses.size(); ++i) {
        ours.push_back(static_cast<double>(censuses[i].ourKiB));
    }
    printf("private_trend_pct=%.1f\n", TrendPercent(ours));
    for (const auto& [role, kib] : first.privateKiB) {
        std::vector<double> values;
        for (size_t i = kWarmUpCensuses; i < censuses.size(); ++i) {
            const auto found = censuses[i].privateKiB.find(role);
            values.push_back(found != censuses[i].privateKiB.end() ? static_cast<double>(found->second) : 0);
        }
        printf("trend_pct_%s=%.1f\nfirst_kib_%s=%lld\nlast_kib_%s=%.0f\n", role.c_str(), TrendPercent(values),
               role.c_str(), kib, role.c_str(), values.back());
    }
    for (size_t i = 0; i < censuses.size(); ++i) {
        printf("private_kib_at_%zu=%lld\n", (i + 1) * kCensusStep, censuses[i].ourKiB);
        for (const auto& [role, kib] : censuses[i].privateKiB) {
            printf("private_kib_%s_at_%zu=%lld\n", role.c_str(), (i + 1) * kCensusStep, kib);
        }
    }
}

}  // namespace processes
