#include "base/GMsgSource.h"

#include <atomic>

#include "base/Log.h"

VELTO_LOG_MODULE("gloop");

struct GMsgSource::Queue {
    VT_Mutex lock;  // guards the fields below
    bool enabled = true;
    GSource* source = nullptr;  // attached while messages are pending; the context holds the reference
    std::deque<std::unique_ptr<VeltoMsg>> messages;
};

// The attached source's hold on the queue. It is handed to the loop's thread through GLib's own locks, which
// the thread sanitizer cannot see; the release and acquire of `published` make the hand-over visible to it.
struct GMsgSource::Attachment {
    explicit Attachment(std::shared_ptr<Queue> owner) : queue(std::move(owner)) {
        published.store(true, std::memory_order_release);
    }
    std::shared_ptr<Queue> Take() const {
        return published.load(std::memory_order_acquire) ? queue : nullptr;
    }

    std::shared_ptr<Queue> queue;
    std::atomic<bool> published{false};
};

GSourceFuncs GMsgSource::s_funcs = {
    &GMsgSource::Prepare, &GMsgSource::Check, &GMsgSource::Dispatch, nullptr, nullptr, nullptr};

GMsgSource::GMsgSource() : m_queue(std::make_shared<Queue>()) {
    VLOG_DBG("%s[%p]\n", "GMsgSource", static_cast<void*>(this));
}

GMsgSource::~GMsgSource() {
    VLOG_DBG("%s[%p]\n", "~GMsgSource", static_cast<void*>(this));
    std::deque<std::unique_ptr<VeltoMsg>> dropped;
    {
        VT_AutoLock lock(m_queue->lock);
        m_queue->enabled = false;
        dropped.swap(m_queue->messages);
        if (m_queue->source != nullptr) {
            g_source_destroy(m_queue->source);
            m_queue->source = nullptr;
        }
    }
    // Deleted outside the lock: a message's destructor may post again, and is then refused.
}

void GMsgSource::PostMsg(VeltoMsg* message) {
    VLOG_DBG("Current Source[%p], depth[%d]\n", static_cast<void*>(g_main_current_source()), g_main_depth());
    Enqueue(m_queue, message);
}

void GMsgSource::AppendMsg(VeltoMsg* message) {
    VLOG_LOG("Append msg inside message handing on the same thread\n");
    Enqueue(m_queue, message);
}

void GMsgSource::Enqueue(const std::shared_ptr<Queue>& queue, VeltoMsg* message) {
    std::unique_ptr<VeltoMsg> owned(message);
    VT_AutoLock lock(queue->lock);
    if (!queue->enabled) {
        return;
    }
    queue->messages.push_back(std::move(owned));
    if (queue->source != nullptr) {
        return;
    }
    GSource* source = g_source_new(&s_funcs, sizeof(GSource));
    if (source == nullptr) {
        return;  // picked up by the next attach
    }
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_can_recurse(source, TRUE);
    g_source_set_callback(source, &GMsgSource::DispatchOne, new Attachment(queue), &GMsgSource::ReleaseQueue);
    g_source_attach(source, nullptr);
    queue->source = source;
    g_source_unref(source);
}

void GMsgSource::FlushMsg() {
    VLOG_LOG("Clear msg inside message handing on the same thread\n");
    std::deque<std::unique_ptr<VeltoMsg>> dropped;
    VT_AutoLock lock(m_queue->lock);
    dropped.swap(m_queue->messages);
}

gboolean GMsgSource::Prepare(GSource*, gint* timeout) {
    *timeout = 0;
    return TRUE;
}

gboolean GMsgSource::Check(GSource*) {
    return TRUE;
}

gboolean GMsgSource::Dispatch(GSource*, GSourceFunc callback, gpointer data) {
    return callback != nullptr ? callback(data) : G_SOURCE_REMOVE;
}

void GMsgSource::ReleaseQueue(gpointer data) {
    delete static_cast<Attachment*>(data);
}

gboolean GMsgSource::DispatchOne(gpointer data) {
    const std::shared_ptr<Queue> queue = static_cast<const Attachment*>(data)->Take();
    if (!queue) {
        return G_SOURCE_REMOVE;
    }
    GSource* const current = g_main_current_source();
    std::unique_ptr<VeltoMsg> message;
    {
        VT_AutoLock lock(queue->lock);
        if (!queue->messages.empty()) {
            message = std::move(queue->messages.front());
            queue->messages.pop_front();
        }
    }
    if (message) {
        message->Run();
        message.reset();
    }
    VT_AutoLock lock(queue->lock);
    if (!queue->enabled || queue->source != current) {
        return G_SOURCE_REMOVE;  // destroyed meanwhile, or replaced while a nested loop ran
    }
    if (!queue->messages.empty()) {
        return G_SOURCE_CONTINUE;
    }
    // Tested and detached under the lock: a message posted now attaches a new source, never stranded.
    queue->source = nullptr;
    return G_SOURCE_REMOVE;
}
