#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

/// Every deadline below grows by the tests' time scale (support/TimeScale.h).
namespace board_test {

/// Gives the test process a /tmp of its own, as the board's fixed paths need; call before any thread
/// starts. A checkout under /tmp stays reachable.
void EnterPrivateTmp();

/// Paths of the build: velto-board and the test programs beside the tests.
std::string BoardPath();
std::string TestProgram(const std::string& name);

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs a program to its end, with a deadline.
Result RunProgram(const std::vector<std::string>& argv);

/// Waits until a board answers on its socket; false at the deadline.
bool WaitForBoard(std::chrono::milliseconds deadline = std::chrono::seconds(20));

/// Runs a velto-board verb.
Result Verb(const std::vector<std::string>& args);

/// A command for a board that the test itself drives: it idles for `lifetime` (scaled), long enough for the
/// test however slowly it runs, and then ends, so that a board left behind ends too.
std::vector<std::string> Idle(std::chrono::seconds lifetime = std::chrono::seconds(60));

/// `velto-board run --headless -- COMMAND...` in its own session, with its output collected.
class BoardProcess {
public:
    explicit BoardProcess(const std::vector<std::string>& command, const std::vector<std::string>& env = {});
    ~BoardProcess();

    /// Waits until the command's output holds `text`; false at the deadline.
    bool WaitForOutput(const std::string& text,
                       std::chrono::milliseconds deadline = std::chrono::seconds(20));
    /// Waits until the board ends and answers its status; -1 at the deadline.
    int Wait(std::chrono::milliseconds deadline = std::chrono::seconds(20));
    void Signal(int signal);

    const std::string& out() const { return m_out; }
    const std::string& err() const { return m_err; }
    /// The last lines of both, for a failure's message: where a crash says what it was.
    std::string Ending() const;

private:
    void Drain(int timeoutMs);

    pid_t m_pid = -1;
    int m_outFd = -1;
    int m_errFd = -1;
    std::string m_out;
    std::string m_err;
    int m_status = -1;
};

/// A screenshot read back: 32-bit XRGB pixels.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x] & 0xFFFFFF; }
};

/// Takes a screenshot through the verb and reads it; an empty picture on failure.
Picture Screenshot();

/// One counter of `velto-board stats`; -1 when it cannot be read.
int64_t Stat(const std::string& name);

}  // namespace board_test
