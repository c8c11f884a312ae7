#pragma once

#include <glib.h>

#include "base/VeltoTask.h"

/// One idle callback of the main loop, running one message (not owned) per installation.
///
/// A request while one is pending is ignored, so repeated requests coalesce into one run of the first
/// message; the message may install itself again while it runs. Loop thread only.
class GIdleSource {
public:
    GIdleSource();
    ~GIdleSource();
    GIdleSource(const GIdleSource&) = delete;
    GIdleSource& operator=(const GIdleSource&) = delete;

    /// Installs `message` at `priority` (capped at G_PRIORITY_DEFAULT_IDLE); null uninstalls.
    void OnIdle(VeltoMsg* message, int priority);

private:
    static gboolean Execute(gpointer self);

    guint m_id = 0;
    VeltoMsg* m_task = nullptr;
};
