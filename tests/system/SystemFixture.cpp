#include "SystemFixture.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>

#include "support/Wait.h"

namespace board_test {
namespace {

namespace fs = std::filesystem;

[[maybe_unused]] const bool kPrivateTmp = (EnterPrivateTmp(), true);

const char kHomePage[] = R"(<html><body style="margin:0;background:#ff0000"><script>
  const commands = {13: ["loadappwebui", "file:///tmp/pages/web.html"], 49: ["loadappnative", "tvapp"],
                    50: ["loadappwidget", "tvapp:input"]};
  document.addEventListener("keydown", e => {
    const command = commands[e.keyCode];
    if (command) velto.sendPlatformMessage(command[0], command[1]);
  });
</script></body></html>)";

const char kWebPage[] = R"(<html><body style="margin:0;background:#0000ff"><script>
  document.addEventListener("keydown", e => { if (e.keyCode == 88) velto.sendPlatformMessage("close", ""); });
</script></body></html>)";

}  // namespace

std::string VeltoApp() {
    return (fs::path(BoardPath()).parent_path() / "veltoapp").string();
}

void WritePage(const std::string& name, const std::string& html) {
    fs::create_directories(kPages);
    std::ofstream(std::string(kPages) + "/" + name) << html;
}

std::vector<std::string> Environment(bool demo, const std::vector<std::string>& more) {
    WritePage("home.html", kHomePage);
    WritePage("web.html", kWebPage);
    fs::create_directories("/tmp/home");
    // Through a descriptor of its own the log writes each line as it comes, not when a buffer fills.
    std::vector<std::string> env = {"VELTO_RSRC=" VELTO_RESOURCES, "VELTO_HOME=/tmp/home",
                                    "VELTO_DEBUG_FILE=/dev/stdout", "VELTO_DEBUG=vtpage:2"};
    if (demo) {
        env.push_back("VELTO_DEMO_DISABLE_HOT_KEY=1");
    }
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

std::string LoadLine(const std::string& url) {
    return "Page[ZPN]:Load(1):" + url + "\n";
}

std::vector<pid_t> Children(const std::string& out) {
    std::vector<pid_t> pids;
    const std::regex started(R"(::Started child\[([0-9]+)\])");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), started); it != std::sregex_iterator();
         ++it) {
        pids.push_back(pid_t(std::stoi((*it)[1])));
    }
    return pids;
}

void Drain(BoardProcess& board) {
    for (size_t read = SIZE_MAX; read != board.out().size() + board.err().size();) {
        read = board.out().size() + board.err().size();
        board.WaitForOutput(std::string(1, '\0'), std::chrono::milliseconds(1));
    }
}

bool Shows(BoardProcess& board, uint32_t colour, int x, int y) {
    return test::WaitFor(
        [&board, colour, x, y] {
            Drain(board);
            const Picture picture = Screenshot();
            return picture.width > 0 && picture.At(x, y) == colour;
        },
        kPageDeadline);
}

bool WaitForCount(BoardProcess& board, const std::string& what, size_t count) {
    return test::WaitFor(
        [&] {
            Drain(board);
            return Count(board.out(), what) >= count;
        },
        kPageDeadline);
}

bool Press(const std::string& key) {
    return Verb({"key", key}).status == 0;
}

std::vector<pid_t> SessionProcesses(pid_t session) {
    std::vector<pid_t> pids;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = pid_t(std::stoi(name));
        if (getsid(pid) == session) {
            pids.push_back(pid);
        }
    }
    return pids;
}

std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name) {
    std::vector<pid_t> pids;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // "pid (command) state ppid ...": the command may hold spaces and parentheses itself.
        std::string stat;
        std::getline(std::ifstream(entry.path() / "stat"), stat);
        const size_t open = stat.find('(');
        const size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size()) {
            continue;
        }
        const std::string command = stat.substr(open + 1, close - open - 1);
        if (std::atoi(stat.c_str() + close + 4) == parent && name.compare(0, command.size(), command) == 0) {
            pids.push_back(pid_t(std::stoi(pid)));
        }
    }
    return pids;
}

bool Gone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace board_test
