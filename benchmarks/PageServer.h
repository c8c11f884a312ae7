#pragma once

/// The loopback server of page_bench: it serves the page of each mode and records what the pages report,
/// the time at which each path was first asked for and the last value it gave.

#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pages {

/// The wall clock in nanoseconds, as `page_bench stamp` writes it.
int64_t NowNs();

class Server {
public:
    Server();
    ~Server();

    std::string Url(const std::string& path) const;
    /// When the page asked for `path`, waiting up to `seconds`.
    std::optional<int64_t> WaitFor(const std::string& path, int seconds);
    /// Serves the folder `folder` under /clips, for the media cycles.
    void Clip(const std::string& folder);
    /// Waits up to `seconds` until the switches or cycles counted reach `count`; the count then.
    int WaitForCount(bool switches, int count, int seconds);
    /// The answer to switch or cycle `count` waits until the next HoldAt, so that the page stands still, at
    /// the same point of its round each time, while its processes are counted.
    void HoldAt(int count);
    int Errors();
    std::string Value(const std::string& path);
    /// When the page asked for "/mark/NAME" for the `nth` time (from 1), waiting up to `seconds`, and the
    /// "value" parameter it gave then.
    std::optional<std::pair<int64_t, std::string>> WaitForMark(const std::string& name, size_t nth,
                                                               int seconds);
    size_t Marks(const std::string& name);
    /// Serves the files of `folder` under /rsrc, and its home page as /rsrc/lan/bench-home.html with a script
    /// added that marks "home" two animation frames after its load, with the focused item's name as value.
    void Resources(const std::string& folder);

private:
    void HoldWhile(std::unique_lock<std::mutex>& hold, int count);

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<std::string, int64_t> m_times;
    std::map<std::string, std::string> m_values;
    std::map<std::string, std::vector<std::pair<int64_t, std::string>>> m_marks;
    std::string m_resources;
    int m_switches = 0, m_cycles = 0, m_errors = 0, m_holdAt = 0;
};

}  // namespace pages
