#pragma once

#include <glib.h>

/// What a main-loop timer calls every period.
class GTimerClient {
public:
    virtual ~GTimerClient() = default;
    /// True: call again after the next period.
    virtual bool OnTimeout() = 0;
};

/// A GLib timeout driving one client on the main loop. The first call comes one period after `Start`;
/// periods are measured from the end of each call. Loop thread only.
class GTimeSource {
public:
    GTimeSource() = default;
    ~GTimeSource();
    GTimeSource(const GTimeSource&) = delete;
    GTimeSource& operator=(const GTimeSource&) = delete;

    /// (Re)starts the timer for `client` (not owned) every `period` ms; null stops it.
    void Start(GTimerClient* client, int period);

private:
    static gboolean SourceCallback(gpointer self);
    bool OnExecute();
    void Remove();

    guint m_timer = 0;
    GTimerClient* m_client = nullptr;
};

/// A timer client with its own timer.
class GTimeWorker : public GTimerClient {
public:
    ~GTimeWorker() override { StopTimer(); }

    /// Starting a running timer restarts it with the new period.
    void StartTimer(int period) { m_timer.Start(this, period); }
    void StopTimer() { m_timer.Start(nullptr, 0); }

private:
    GTimeSource m_timer;
};
