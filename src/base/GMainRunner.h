#pragma once

#include <glib.h>
#include <pthread.h>

#include <mutex>
#include <string>

/// A GLib main loop on the default context, owned by the thread that created it.
class GMainRunner {
public:
    explicit GMainRunner(const char* name);
    ~GMainRunner();
    GMainRunner(const GMainRunner&) = delete;
    GMainRunner& operator=(const GMainRunner&) = delete;

    /// Blocks until `Stop`. A stop asked for while the loop wasn't running ends this run as soon as it
    /// starts.
    void Run();
    /// Any thread; also before the loop runs, which `g_main_loop_quit` alone would forget.
    void Stop();
    bool IsOwnerThread() const { return pthread_equal(pthread_self(), m_owner) != 0; }

private:
    void Init();
    void Term();
    static gboolean OnStarted(gpointer self);

    std::string m_name;
    GMainLoop* m_loop = nullptr;
    GMainContext* m_context = nullptr;  // a reference held on the loop's context
    pthread_t m_owner{};
    std::mutex m_mutex;          // guards the flag below, and orders it with the loop's running state
    bool m_stopPending = false;  // a stop came while the loop wasn't running
};
