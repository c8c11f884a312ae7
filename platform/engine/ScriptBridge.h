#pragma once

#include <glib.h>
#include <sys/types.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UniqueFd.h"

class Engine;
struct cJSON;

/// The engine's end of the calls that pages make into native code. Each web process connects once to a
/// SOCK_SEQPACKET socket, and blocks on each request until it is answered here, on the main loop. Peers
/// of another user are refused; what they send is checked by the view that a message names.
class ScriptBridge {
public:
    static std::unique_ptr<ScriptBridge> Create(Engine& engine);
    ~ScriptBridge();
    ScriptBridge(const ScriptBridge&) = delete;
    ScriptBridge& operator=(const ScriptBridge&) = delete;

    /// The socket's abstract name after an "@".
    const std::string& Path() const { return m_path; }

    /// A view now answers for `pageId`: the calls that waited for it go on.
    void OnPageKnown(uint64_t pageId);

private:
    struct Connection {
        UniqueFd fd;
        pid_t pid = 0;
        guint watch = 0;
        // The packets of a message that came so far: the main loop never waits for the rest.
        std::string partial;
        // A document that starts in a web process that WebKit has just moved a view to names the view's
        // new page before WebKit has told this side of it: its calls wait here, in order, until it has. A
        // page whose view is gone already is answered at once.
        std::deque<std::string> waiting;
        size_t waitingBytes = 0;
        uint64_t waitingFor = 0;
        guint waitTimeout = 0;
    };

    ScriptBridge(Engine& engine, std::string path, UniqueFd listener);
    static gboolean OnAccept(gint fd, GIOCondition condition, gpointer data);
    static gboolean OnReadable(gint fd, GIOCondition condition, gpointer data);
    static gboolean OnWaitedTooLong(gpointer data);
    Connection* Find(int fd) const;
    void Drop(int fd);
    /// Handles the waiting calls of `connection` in order, until one waits again or the connection drops.
    void Flush(Connection& connection);
    /// False when the connection's call has to wait for its page, or the connection was dropped.
    bool Process(Connection& connection, const std::string& message, bool pageMayBeLate);
    /// The reply to one call, already parsed.
    std::string Handle(int fd, const cJSON* json);

    Engine& m_engine;
    std::string m_path;
    UniqueFd m_listener;
    guint m_acceptWatch = 0;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::map<uint64_t, int> m_owners;  // page id -> descriptor of the connection that speaks for it
};
