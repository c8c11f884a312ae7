#pragma once

/// A POSIX thread that runs a client's `ThreadProc`, and is stopped and reaped when destroyed.
///
/// The owner keeps it in a `VeltoThreadPtr m_thread`; resetting or destroying that pointer calls the
/// client's `ThreadTerm` on the destroying thread and then joins. `ThreadTerm` must therefore never block on
/// the thread it stops, and no thread may destroy its own `VeltoThread`.

#include <pthread.h>

#include <memory>

class VeltoThreadClient {
public:
    virtual ~VeltoThreadClient() = default;
    /// The body of the thread; returns when asked to by `ThreadTerm`.
    virtual void ThreadProc() = 0;
    /// Asks `ThreadProc` to return; called from another thread, concurrently with it.
    virtual void ThreadTerm() = 0;
};

class VeltoThread {
public:
    /// Starts the thread at once; `ThreadProc` may run before the constructor returns. `name` (at most 15
    /// characters, kept by pointer: it outlives the thread) names the thread for debuggers and `top`.
    explicit VeltoThread(VeltoThreadClient* client, const char* name = nullptr);
    virtual ~VeltoThread();
    VeltoThread(const VeltoThread&) = delete;
    VeltoThread& operator=(const VeltoThread&) = delete;

    /// Waits for `ThreadProc` to return. Joins once: a thread that never started, or was joined already,
    /// is left alone.
    void Join();
    /// False when the thread could not be created.
    bool IsStarted() const { return m_started; }

private:
    static void* Entry(void* self);

    VeltoThreadClient* m_client;
    const char* m_name;
    pthread_t m_thread{};
    bool m_started = false;
    bool m_joined = false;
};

using VeltoThreadPtr = std::unique_ptr<VeltoThread>;
