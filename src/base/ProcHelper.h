#pragma once

/// What both processes need around their managers: signal hand-over to a quit thread, and the start of a
/// child process.
///
/// The installed handler only records the signal (async-signal-safe); a relay thread then logs it and calls
/// `OnSignal` as an ordinary thread, so that a manager may lock, log and post from there.

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/QuitThread.h"

/// The path from which this process can start its own program again: the program's file while it still
/// holds the program; "/proc/self/exe" once that file was replaced by a rename (as an update does), which
/// still reaches the running program; else `argv0` where it holds a slash; else empty.
std::string OwnProgramPath(const std::string& argv0);

class ProcHelper : public QuitThreadClient {
public:
    explicit ProcHelper(const std::string& name);
    ~ProcHelper() override;
    ProcHelper(const ProcHelper&) = delete;
    ProcHelper& operator=(const ProcHelper&) = delete;

    /// Makes this the process's signal receiver for `GetSignals`, and asks for SIGINT when the parent dies.
    void InstallSignalHandler();
    void RemoveSignalHandler();
    /// Starts the quit thread (replacing an earlier one); right before the main loop runs.
    void CreateQuitThread();
    /// Hands a quit request to the quit thread; one that comes before the thread exists is kept for it.
    void SignalQuitThread();
    /// Ends the quit thread, waiting for a request it is handling. A derived manager calls it first thing in
    /// its destructor: the thread calls `OnQuit`, which must not meet a manager half destroyed.
    void StopQuitThread();

    /// The exit status of a child whose exec failed.
    static constexpr int kExecFailedStatus = 127;
    /// Starts `path` with `arguments` (the first is its argv[0]). The child's id, or -1 when fork failed; a
    /// child whose exec failed exits with `kExecFailedStatus`.
    pid_t Execute(const std::string& path, const std::vector<std::string>& arguments);

    const std::string& GetName() const { return m_name; }

protected:
    /// On the relay thread, for each signal received.
    virtual void OnSignal(int signal) {}
    virtual void GetSignals(std::vector<int>& signals) {}

private:
    friend class SignalRelay;

    std::string m_name;
    std::vector<int> m_signals;
    // The relay thread signals while the main thread makes and ends the quit thread.
    std::mutex m_quitMutex;  // guards the two fields below
    std::unique_ptr<QuitThread> m_quitThread;
    bool m_quitPending = false;  // a quit came before the quit thread
};
