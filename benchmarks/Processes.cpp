#include "Processes.h"

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <thread>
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

long long ProcessPssKiB(pid_t pid) {
    return ProcessKiB(pid, {"Pss:"});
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

Census Count(pid_t pid) {
    const std::set<pid_t> tree = Tree(pid);
    Census census{Entries("/proc/" + std::to_string(pid) + "/fd"),
                  Entries("/proc/" + std::to_string(pid) + "/task"), tree.size() - 1, 0};
    for (pid_t member : tree) {
        if (Name(member) == "veltoapp") {
            census.ourKiB += ProcessPrivateKiB(member);
        }
    }
    return census;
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

long long PssKiB(pid_t root) {
    long long total = 0;
    for (pid_t pid : Tree(root)) {
        total += ProcessPssKiB(pid);
    }
    return total;
}

CpuMeter::CpuMeter(pid_t root) : m_root(root) {
    // Threads that are there now count from this reading on; any that start later, from their start.
    Read();
    m_used = 0;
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
    for (pid_t pid : Tree(m_root)) {
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        for (pid_t tid : Ids(tasks)) {
            std::ifstream schedstat(tasks + "/" + std::to_string(tid) + "/schedstat");
            double onCpu = 0;
            if (schedstat >> onCpu) {
                auto seen = m_seen.emplace(tid, 0.0).first;
                m_used += onCpu - seen->second;
                seen->second = onCpu;
            }
        }
    }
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
    for (const auto& [when, census] :
         {std::pair<const char*, const Census&>{"at30", censuses.front()}, {"at300", censuses.back()}}) {
        printf("%s_fds=%zu\n%s_threads=%zu\n%s_children=%zu\n%s_private_kib=%lld\n", when, census.descriptors,
               when, census.threads, when, census.children, when, census.ourKiB);
    }
    const double n = static_cast<double>(censuses.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < censuses.size(); ++i) {
        const double x = static_cast<double>((i + 1) * kCensusStep);
        const double y = static_cast<double>(censuses[i].ourKiB);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double first = (sy - slope * sx) / n + slope * kCensusStep;
    printf("private_trend_pct=%.1f\n", 100.0 * slope * (kRounds - kCensusStep) / first);
    for (size_t i = 0; i < censuses.size(); ++i) {
        printf("private_kib_at_%zu=%lld\n", (i + 1) * kCensusStep, censuses[i].ourKiB);
    }
}

}  // namespace processes
