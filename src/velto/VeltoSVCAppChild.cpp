#include "velto/VeltoSVCAppChild.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "base/IPCEvent.h"
#include "base/IPCPipe.h"
#include "base/Log.h"
#include "base/PosixHandles.h"
#include "velto/StringStack.h"
#include "velto/VeltoEntry.h"
#include "velto/VeltoSVC.h"

VELTO_LOG_MODULE("vltsvc");

namespace {

// Reaps `pid` if it ends within `timeoutMs`; wakes as soon as it does.
bool ReapWithin(pid_t pid, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // A descriptor of the process, readable once it has ended.
    const UniqueFd process(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    for (;;) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        if (process.Get() >= 0) {
            pollfd ready = {process.Get(), POLLIN, 0};
            poll(&ready, 1, static_cast<int>(left.count()));  // EINTR just checks again
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
        }
    }
}

}  // namespace

VeltoSVCAppChild::VeltoSVCAppChild(VeltoSVC* supervisor, const std::string& name, const std::string& path,
                                   const std::vector<std::string>& arguments)
    : VeltoSVCAppBase(supervisor, name), m_path(path), m_arguments(arguments) {}

VeltoSVCAppChild::~VeltoSVCAppChild() {
    StopTimer();
    KillChild();
    unlink(kCommandOutbox);
    // A child that could not clean up (killed) leaves its pipe behind.
    unlink(kAppInputPipe);
}

bool VeltoSVCAppChild::CreateChild(const std::string& path, const std::vector<std::string>& arguments) {
    VT_ASSERT(SVC());
    VT_ASSERT(m_pid == -1);
    m_started = std::chrono::steady_clock::now();
    m_pid = SVC()->Execute(path, arguments);
    SVC()->SetNoLiveChild(m_pid <= 0);
    if (m_pid <= 0) {
        m_pid = -1;
        VLOG_ERR("%s[%d]::Failed to start %s: %s\n", GetName().c_str(), getpid(), path.c_str(),
                 strerror(errno));
        // The line is dropped: the next one gets its turn after a pause.
        StartTimer(kRetryPauseMs);
        return false;
    }
    VLOG_OUT("%s[%d]::Started child[%d]\n", GetName().c_str(), getpid(), m_pid);
    return true;
}

bool VeltoSVCAppChild::OnTimeout() {
    if (m_ending && m_pid > 0) {
        return EndTick();
    }
    KillSelf();
    return false;
}

void VeltoSVCAppChild::EndApplication() {
    if (m_pid <= 0 || m_ending) {
        return;
    }
    m_ending = true;
    m_endDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kKillWaitMs);
    m_quitSent = false;
    if (EndTick()) {
        StartTimer(kEndRetryMs);
    }
}

bool VeltoSVCAppChild::EndTick() {
    if (!m_quitSent) {
        m_quitSent =
            VeltoSVC::SendIPCEvent(MakeIPCEvent(int32_t(IPCType::Control), int32_t(IPCControl::Quit)));
    }
    if (std::chrono::steady_clock::now() < m_endDeadline) {
        return true;
    }
    VLOG_ERR("%s[%d]::child[%d] still runs %d ms after the end of the application (quit %s): ending it\n",
             GetName().c_str(), getpid(), m_pid, kKillWaitMs, m_quitSent ? "sent" : "never delivered");
    KillChild();
    KillSelf();
    return false;
}

bool VeltoSVCAppChild::OnChildSignal(int signo) {
    if (signo != SIGCHLD || m_pid <= 0) {
        return false;
    }
    VLOG_OUT("%s[%d]::Child[%d] Sig[%d]\n", GetName().c_str(), getpid(), m_pid, signo);
    // Without WUNTRACED a stopped child isn't reported: only an ended one is reaped.
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid) {
        return false;
    }
    const pid_t ended = m_pid;
    m_pid = -1;
    ParseAndSaveNextCommand();
    const auto ran =
        std::chrono::duration_cast<RestartBackoff::Duration>(std::chrono::steady_clock::now() - m_started);
    // An application ends with kExitStopped; anything else (no program, no start, a signal) is a failure.
    const bool failed = !(WIFEXITED(status) && WEXITSTATUS(status) == kExitStopped);
    const RestartBackoff::Duration wait = SVC()->Backoff().OnChildEnded(ran, failed);
    if (wait.count() == 0) {
        KillSelf();
        return true;
    }
    VLOG_ERR("%s[%d]::child[%d] ended after %lld ms (status 0x%x): next start in %lld ms\n",
             GetName().c_str(), getpid(), ended, static_cast<long long>(ran.count()),
             static_cast<unsigned>(status), static_cast<long long>(wait.count()));
    StartTimer(static_cast<int>(wait.count()));
    return true;
}

void VeltoSVCAppChild::ParseAndSaveNextCommand() {
    if (IsKilled()) {
        return;
    }
    StringStack stack(kCommandFile);
    StringStack outbox(kCommandOutbox);
    for (std::string line = outbox.pop(); !line.empty(); line = outbox.pop()) {
        stack.push(line);
        VLOG_OUT("Got command: %s\n", line.c_str());
    }
    outbox.clear();
}

void VeltoSVCAppChild::KillChild() {
    if (m_pid > 0) {
        VLOG_OUT("%s[%d]::kill child[%d] 1\n", GetName().c_str(), getpid(), m_pid);
        kill(m_pid, SIGINT);
        VLOG_OUT("%s[%d]::kill child[%d] 2\n", GetName().c_str(), getpid(), m_pid);
        if (!ReapWithin(m_pid, kKillWaitMs)) {
            VLOG_ERR("%s[%d]::child[%d] did not end in %d ms: killed\n", GetName().c_str(), getpid(), m_pid,
                     kKillWaitMs);
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        VLOG_OUT("%s[%d]::kill child[%d] 3\n", GetName().c_str(), getpid(), m_pid);
        m_pid = -1;
    }
    MarkKilled();
}
