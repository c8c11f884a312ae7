#pragma once

/// What the system tests share: the real veltoapp on a headless board in a /tmp of the test's own, pages
/// written there, and ways to read what the processes log and what the panel shows.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BoardHarness.h"

namespace board_test {

inline constexpr auto kPageDeadline = std::chrono::seconds(40);
inline constexpr uint32_t kHomeColour = 0xFF0000;
inline constexpr uint32_t kWebColour = 0x0000FF;
inline constexpr char kPages[] = "/tmp/pages";
inline constexpr char kHomeURL[] = "file:///tmp/pages/home.html";
inline constexpr char kWebURL[] = "file:///tmp/pages/web.html";

std::string VeltoApp();

/// Writes a page under kPages.
void WritePage(const std::string& name, const std::string& html);

/// The red home page (OK opens the blue web page, 1 a native application, 2 a widget) and the blue web page
/// (x closes it) under kPages, and the environment of a run: the shipped resources, a home folder under /tmp,
/// the log on standard output with the page's lines; `demo` starts home without the platform's request.
std::vector<std::string> Environment(bool demo, const std::vector<std::string>& more = {});

size_t Count(const std::string& text, const std::string& what);

/// The log line of a page of the application view starting to load `url`.
std::string LoadLine(const std::string& url);

/// The pids of the application processes the supervisor started, in order.
std::vector<pid_t> Children(const std::string& out);

/// Reads what the processes wrote meanwhile: a full pipe would stall them.
void Drain(BoardProcess& board);

/// Waits until the panel's pixel at (x, y) has `colour`.
bool Shows(BoardProcess& board, uint32_t colour, int x = 640, int y = 360);

/// Waits until the output holds `what` `count` times at least.
bool WaitForCount(BoardProcess& board, const std::string& what, size_t count);

/// Presses one key of the remote.
bool Press(const std::string& key);

/// Processes still in the session, WebKit's included.
std::vector<pid_t> SessionProcesses(pid_t session);

/// The children of `parent` whose command is `name`.
std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name);

bool Gone(pid_t pid);

}  // namespace board_test
