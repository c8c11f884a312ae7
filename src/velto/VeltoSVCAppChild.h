#pragma once

/// An application process of the supervisor, started from its own program with a command line of the
/// stack; reaped when it ends, after which what it left in its outbox goes onto the stack.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/GTimeSource.h"
#include "velto/VeltoSVCAppBase.h"

class VeltoSVCAppChild : public VeltoSVCAppBase, public GTimeWorker {
public:
    /// `arguments` is the decoded command line, its argv[0] first.
    VeltoSVCAppChild(VeltoSVC* supervisor, const std::string& name, const std::string& path,
                     const std::vector<std::string>& arguments);
    /// Stops a child still running, then removes its pipes.
    ~VeltoSVCAppChild() override;

    bool Start() override { return CreateChild(m_path, m_arguments); }
    bool IsChildProcess() override { return true; }

    /// True once the child has ended and been reaped; a child that only stopped is left alone.
    bool OnChildSignal(int signo);
    /// SIGINT, up to `kKillWaitMs` for the child to end, then SIGKILL.
    void KillChild();
    /// The platform's end of the application: the quit record on the child's pipe, sent again while the
    /// pipe is full; a child still there `kKillWaitMs` later is ended as at the supervisor's stop, and the
    /// next application follows.
    void EndApplication();
    pid_t GetPid() const { return m_pid; }
    const std::vector<std::string>& GetArguments() const { return m_arguments; }
    /// After a failed start, or the wait after a child that ended (`RestartBackoff`): the runner ends. While
    /// an `EndApplication` is under way, its next try.
    bool OnTimeout() override;

    static constexpr int kKillWaitMs = 5000;
    static constexpr int kRetryPauseMs = 1000;
    static constexpr int kEndRetryMs = 100;

private:
    bool CreateChild(const std::string& path, const std::vector<std::string>& arguments);
    void ParseAndSaveNextCommand();
    /// One tick of an `EndApplication`; false once it is over.
    bool EndTick();

    pid_t m_pid = -1;
    bool m_ending = false;  // an EndApplication is under way
    bool m_quitSent = false;
    std::chrono::steady_clock::time_point m_endDeadline;
    std::chrono::steady_clock::time_point m_started;
    std::string m_path;
    std::vector<std::string> m_arguments;
};
