#pragma once

#include <glib.h>

/// What a descriptor watch calls when its descriptor is readable.
class GIOHandler {
public:
    virtual ~GIOHandler() = default;
    virtual void OnRead(GIOChannel* channel, GIOCondition condition) = 0;
    virtual int GetFd() = 0;
};

/// A read watch on one descriptor of the main loop. The descriptor belongs to the handler's owner and is
/// never closed here. Loop thread only.
class GIOSource {
public:
    explicit GIOSource(int priority = G_PRIORITY_DEFAULT);
    ~GIOSource();
    GIOSource(const GIOSource&) = delete;
    GIOSource& operator=(const GIOSource&) = delete;

    /// Watches the handler's descriptor (when above 0); with a watch already in place only the handler is
    /// replaced. Null stops the watch.
    void WatchFile(GIOHandler* handler);

private:
    static gboolean OnExecute(GIOChannel* channel, GIOCondition condition, gpointer self);
    void Remove();

    int m_fd = -1;
    guint m_watch = 0;
    GIOChannel* m_channel = nullptr;
    GIOHandler* m_handler = nullptr;
};

/// Reads up to `size` bytes; false only on a read error. The end of the file and "try again" are successes
/// with the bytes actually read, possibly none.
bool ReadFile(GIOChannel* channel, void* buffer, size_t size, size_t& read);
void FlushFile(GIOChannel* channel);
