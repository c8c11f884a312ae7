#pragma once

#include <glib.h>
#include <pthread.h>

#include <string>

/// A GLib main loop on the default context, owned by the thread that created it.
class GMainRunner {
public:
    explicit GMainRunner(const char* name);
    ~GMainRunner();
    GMainRunner(const GMainRunner&) = delete;
    GMainRunner& operator=(const GMainRunner&) = delete;

    /// Blocks until `Stop`.
    void Run();
    /// Any thread.
    void Stop();
    bool IsOwnerThread() const { return pthread_equal(pthread_self(), m_owner) != 0; }

private:
    void Init();
    void Term();

    std::string m_name;
    GMainLoop* m_loop = nullptr;
    GMainContext* m_context = nullptr;  // a reference held on the loop's context
    pthread_t m_owner{};
};
