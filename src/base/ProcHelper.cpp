#include "base/ProcHelper.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/PosixHandles.h"
#include "base/VeltoThread.h"

VELTO_LOG_MODULE("proc");

namespace {
std::atomic<ProcHelper*> g_instance{nullptr};
// Held while a signal is delivered, so that a receiver that clears itself is never called afterwards.
std::mutex g_delivery;
}  // namespace

/// Carries signals from the handler to an ordinary thread through a pipe. One per process, started with the
/// first installed handler and stopped with the last receiver.
class SignalRelay : public VeltoThreadClient {
public:
    static SignalRelay& Instance() {
        static SignalRelay relay;
        return relay;
    }

    void Start() {
        if (!m_thread) {
            m_thread = std::make_unique<VeltoThread>(this, "signals");
        }
    }
    void Stop() { m_thread.reset(); }

    static void Handler(int signal) {
        const int saved = errno;
        const unsigned char code = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = write(Instance().m_write.Get(), &code, 1);
        errno = saved;
    }

    void ThreadProc() override {
        for (;;) {
            unsigned char code = 0;
            const ssize_t got = read(m_read.Get(), &code, 1);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0 || code == kStop) {
                return;
            }
            Deliver(code);
        }
    }
    void ThreadTerm() override {
        const unsigned char code = kStop;
        [[maybe_unused]] const ssize_t written = write(m_write.Get(), &code, 1);
    }

private:
    static constexpr unsigned char kStop = 0;

    SignalRelay() {
        int ends[2] = {-1, -1};
        if (pipe2(ends, O_CLOEXEC) == 0) {
            m_read.Reset(ends[0]);
            m_write.Reset(ends[1]);
            fcntl(m_write.Get(), F_SETFL, O_NONBLOCK);  // a handler never blocks on a full pipe
        }
    }
    ~SignalRelay() override { m_thread.reset(); }

    static void Deliver(int signal) {
        const std::lock_guard<std::mutex> delivering(g_delivery);
        VLOG_DBG("ProcBase[%p]::signal_handler(%d)\n", static_cast<void*>(g_instance.load()), signal);
        ProcHelper* instance = g_instance.load();
        if (instance == nullptr) {
            VLOG_DBG("Process[%d]::Received signal[%d] but global ProcessBase instance is invalid\n",
                     getpid(), signal);
            return;
        }
        VLOG_DBG("%s[%d]::Received signal[%d]\n", instance->m_name.c_str(), getpid(), signal);
        instance->OnSignal(signal);
    }

    UniqueFd m_read;
    UniqueFd m_write;
    VeltoThreadPtr m_thread;
};

ProcHelper::ProcHelper(const std::string& name) : m_name(name) {}

ProcHelper::~ProcHelper() {
    RemoveSignalHandler();
    StopQuitThread();
}

void ProcHelper::InstallSignalHandler() {
    ProcHelper* previous = g_instance.exchange(this);
    if (previous != nullptr) {
        VLOG_DBG("%s[%d]::Replace old global ProcessBase instance[%s]\n", m_name.c_str(), getpid(),
                 previous->m_name.c_str());
    } else {
        VLOG_DBG("%s[%d]::Shold be topmost process\n", m_name.c_str(), getpid());
    }
    SignalRelay::Instance().Start();
    m_signals.clear();
    GetSignals(m_signals);
    for (int signal : m_signals) {
        VLOG_DBG("%s[%d]::Install signal[%d] handler\n", m_name.c_str(), getpid(), signal);
        ::signal(signal, &SignalRelay::Handler);
    }
    prctl(PR_SET_PDEATHSIG, SIGINT);
}

void ProcHelper::RemoveSignalHandler() {
    for (int signal : m_signals) {
        VLOG_DBG("%s[%d]::Remove signal[%d] handler\n", m_name.c_str(), getpid(), signal);
        ::signal(signal, SIG_DFL);
    }
    m_signals.clear();
    // The receiver goes with its handlers: a signal still in the pipe must not reach a manager that is
    // being destroyed.
    bool wasInstance = false;
    {
        const std::lock_guard<std::mutex> delivering(g_delivery);
        ProcHelper* self = this;
        wasInstance = g_instance.compare_exchange_strong(self, nullptr);
    }
    if (wasInstance) {
        SignalRelay::Instance().Stop();
    }
}

void ProcHelper::CreateQuitThread() {
    StopQuitThread();
    const std::lock_guard<std::mutex> lock(m_quitMutex);
    m_quitThread = std::make_unique<QuitThread>(this);
    if (m_quitPending) {
        m_quitPending = false;
        VLOG_OUT("%s[%d]::Quit asked for before the quit thread\n", m_name.c_str(), getpid());
        m_quitThread->Signal();
    }
}

void ProcHelper::StopQuitThread() {
    std::unique_ptr<QuitThread> thread;
    {
        const std::lock_guard<std::mutex> lock(m_quitMutex);
        thread = std::move(m_quitThread);
    }
    // Joined outside the lock: a quit being handled may still ask for another.
    thread.reset();
}

void ProcHelper::SignalQuitThread() {
    VLOG_OUT("Send quit signal\n");
    const std::lock_guard<std::mutex> lock(m_quitMutex);
    if (m_quitThread) {
        m_quitThread->Signal();
    } else {
        m_quitPending = true;
    }
}

std::string OwnProgramPath(const std::string& argv0) {
    constexpr char kSelf[] = "/proc/self/exe";
    // The program's own path while it still holds this program: a process started from it keeps the
    // program's name (what `ps` and `top` show), which one started from kSelf would lose to "exe".
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(kSelf, error);
    FileFacts running;
    FileFacts there;
    if (!error && GetPathFacts(kSelf, true, running) && GetPathFacts(target, true, there) &&
        running.device == there.device && running.inode == there.inode) {
        return target.string();
    }
    if (access(kSelf, X_OK) == 0) {
        return kSelf;
    }
    if (argv0.find('/') != std::string::npos) {
        return argv0;
    }
    VLOG_ERR("No path to start %s again from\n", argv0.c_str());
    return {};
}

pid_t ProcHelper::Execute(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    const int result = execv(path.c_str(), argv.data());
    const int error = errno;
    // Only async-signal-safe calls from here: another thread may have held a lock at the fork.
    VLOG_DIRECT(LogLevel::Dbg, "execl error(%d) code: %d(%s)\n", result, error, strerrordesc_np(error));
    _exit(kExecFailedStatus);
}
