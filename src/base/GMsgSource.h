#pragma once

/// A queue of messages delivered one per dispatch on the default main context.
///
/// A GLib source is attached only while messages are pending, so an idle loop sleeps in poll. Any thread may
/// post; messages run on the loop's thread in the order they were appended, whatever thread appended them.
/// The source may be destroyed from any thread, also by the message that it is running.

#include <glib.h>

#include <deque>
#include <memory>

#include "base/Lock.h"
#include "base/VeltoTask.h"

class GMsgSource {
public:
    GMsgSource();
    ~GMsgSource();
    GMsgSource(const GMsgSource&) = delete;
    GMsgSource& operator=(const GMsgSource&) = delete;

    /// Takes ownership. From any thread; a message posted once destruction has begun is deleted unrun.
    void PostMsg(VeltoMsg* message);
    /// The same from the loop's thread, also from inside a running message.
    void AppendMsg(VeltoMsg* message);
    /// Deletes every queued message without running it.
    void FlushMsg();

private:
    struct Queue;
    struct Attachment;
    static gboolean Prepare(GSource* source, gint* timeout);
    static gboolean Check(GSource* source);
    static gboolean Dispatch(GSource* source, GSourceFunc callback, gpointer data);
    static gboolean DispatchOne(gpointer data);
    static void ReleaseQueue(gpointer data);
    static GSourceFuncs s_funcs;
    static void Enqueue(const std::shared_ptr<Queue>& queue, VeltoMsg* message);

    // Shared with the attached GLib source, so that a dispatch outlives the destruction of this object.
    std::shared_ptr<Queue> m_queue;
};
