#include "ScriptBridge.h"

#include <glib-unix.h>
#include <stddef.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>

#include "BridgeChannel.h"
#include "Engine.h"
#include "EngineLog.h"
#include "Json.h"
#include "WebView.h"

namespace {

// How long a new document's first call waits for WebKit to name its view's new page.
constexpr guint kPageWaitSeconds = 10;
// How many calls may queue behind one that waits for its page.
constexpr size_t kMaxWaitingCalls = 64;
// How long the main loop waits in all for a web process to take a reply: one that takes none is dropped.
constexpr int kReplyWaitMs = 5000;

}  // namespace

// The socket has an abstract name, so that no file of it outlives a process that ends abruptly. Anyone on
// the machine may find the name, but only peers of this user get past the credentials check.
std::unique_ptr<ScriptBridge> ScriptBridge::Create(Engine& engine) {
    uint8_t random[12];
    if (getrandom(random, sizeof(random), 0) != static_cast<ssize_t>(sizeof(random))) {
        VELTO_ENGINE_ERR("ScriptBridge: no random name");
        return nullptr;
    }
    std::string name = "velto-bridge-";
    for (uint8_t byte : random) {
        static constexpr char kHex[] = "0123456789abcdef";
        name += kHex[byte >> 4];
        name += kHex[byte & 15];
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    name.copy(address.sun_path + 1, name.size());
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    UniqueFd listener(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener.valid() || bind(listener.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener.get(), 16) != 0) {
        VELTO_ENGINE_ERR("ScriptBridge: cannot listen on @%s", name.c_str());
        return nullptr;
    }
    return std::unique_ptr<ScriptBridge>(new ScriptBridge(engine, "@" + name, std::move(listener)));
}

ScriptBridge::ScriptBridge(Engine& engine, std::string path, UniqueFd listener)
    : m_engine(engine), m_path(std::move(path)), m_listener(std::move(listener)) {
    m_acceptWatch = g_unix_fd_add(m_listener.get(), G_IO_IN, OnAccept, this);
}

ScriptBridge::~ScriptBridge() {
    g_source_remove(m_acceptWatch);
    for (auto& connection : m_connections) {
        g_source_remove(connection->watch);
        if (connection->waitTimeout != 0) {
            g_source_remove(connection->waitTimeout);
        }
    }
}

gboolean ScriptBridge::OnAccept(gint fd, GIOCondition, gpointer data) {
    auto* self = static_cast<ScriptBridge*>(data);
    UniqueFd peer(accept4(fd, nullptr, nullptr, SOCK_CLOEXEC));
    if (!peer.valid()) {
        return G_SOURCE_CONTINUE;
    }
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        credentials.uid != getuid()) {
        VELTO_ENGINE_ERR("ScriptBridge: refused a peer of uid %u", credentials.uid);
        return G_SOURCE_CONTINUE;
    }
    auto connection = std::make_unique<Connection>();
    connection->pid = credentials.pid;
    connection->watch =
        g_unix_fd_add(peer.get(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnReadable, self);
    connection->fd = std::move(peer);
    VELTO_ENGINE_DBG("ScriptBridge: web process %d connected", connection->pid);
    self->m_connections.push_back(std::move(connection));
    return G_SOURCE_CONTINUE;
}

ScriptBridge::Connection* ScriptBridge::Find(int fd) const {
    auto found = std::find_if(m_connections.begin(), m_connections.end(),
                              [fd](const auto& connection) { return connection->fd.get() == fd; });
    return found != m_connections.end() ? found->get() : nullptr;
}

void ScriptBridge::Drop(int fd) {
    auto found = std::find_if(m_connections.begin(), m_connections.end(),
                              [fd](const auto& connection) { return connection->fd.get() == fd; });
    for (auto owner = m_owners.begin(); owner != m_owners.end();) {
        owner = owner->second == fd ? m_owners.erase(owner) : std::next(owner);
    }
    if (found != m_connections.end()) {
        VELTO_ENGINE_DBG("ScriptBridge: web process %d left", (*found)->pid);
        g_source_remove((*found)->watch);  // safe from its own dispatch
        if ((*found)->waitTimeout != 0) {
            g_source_remove((*found)->waitTimeout);
        }
        m_connections.erase(found);
    }
}

gboolean ScriptBridge::OnReadable(gint fd, GIOCondition condition, gpointer data) {
    auto* self = static_cast<ScriptBridge*>(data);
    Connection* connection = self->Find(fd);
    if (connection == nullptr) {
        return G_SOURCE_REMOVE;
    }
    bridge::Received received = (condition & G_IO_IN) != 0 ? bridge::ReceivePacket(fd, connection->partial)
                                                           : bridge::Received::Failed;
    if (received == bridge::Received::More || received == bridge::Received::Nothing) {
        return G_SOURCE_CONTINUE;
    }
    std::string message = std::move(connection->partial);
    connection->partial.clear();
    if (received == bridge::Received::Failed || message.empty()) {
        self->Drop(fd);
        return G_SOURCE_REMOVE;
    }
    if (!connection->waiting.empty()) {
        // Its web process waits for the answer to the first of them, so little more can come meanwhile: a
        // peer that sends on regardless is dropped rather than kept in memory.
        if (connection->waiting.size() >= kMaxWaitingCalls ||
            connection->waitingBytes + message.size() > bridge::kMaxMessage) {
            VELTO_ENGINE_ERR("ScriptBridge: web process %d sent too much while its call waited",
                             connection->pid);
            self->Drop(fd);
            return G_SOURCE_REMOVE;
        }
        connection->waitingBytes += message.size();
        connection->waiting.push_back(std::move(message));
        return G_SOURCE_CONTINUE;
    }
    if (!self->Process(*connection, message, true) && self->Find(fd) == nullptr) {
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

bool ScriptBridge::Process(Connection& connection, const std::string& message, bool pageMayBeLate) {
    const int fd = connection.fd.get();
    JsonPtr json = JsonParse(message.substr(1));
    if (pageMayBeLate && message[0] == bridge::kRequest && cJSON_IsObject(json.get()) &&
        JsonString(json.get(), "op") == "init" && JsonBool(json.get(), "main")) {
        auto pageId = static_cast<uint64_t>(JsonInt(json.get(), "page", 0, INT64_MAX, 0));
        if (m_engine.FindView(pageId) == nullptr && !m_engine.PageEnded(pageId)) {
            connection.waiting.push_front(message);
            connection.waitingBytes += message.size();
            connection.waitingFor = pageId;
            connection.waitTimeout = g_timeout_add_seconds(kPageWaitSeconds, OnWaitedTooLong, this);
            return false;
        }
    }
    std::string reply = Handle(fd, json.get());
    if (message[0] == bridge::kRequest && !bridge::SendMessage(fd, reply, kReplyWaitMs)) {
        Drop(fd);
        return false;
    }
    return true;
}

void ScriptBridge::Flush(Connection& connection) {
    const int fd = connection.fd.get();
    bool first = true;
    while (!connection.waiting.empty()) {
        std::string message = std::move(connection.waiting.front());
        connection.waiting.pop_front();
        connection.waitingBytes -= message.size();
        // The call that waited is answered now, known page or not; those behind it may wait in their turn,
        // and the rest stay queued behind that one.
        if (!Process(connection, message, !first) && (Find(fd) == nullptr || connection.waitTimeout != 0)) {
            return;
        }
        first = false;
    }
}

void ScriptBridge::OnPageKnown(uint64_t pageId) {
    std::vector<int> ready;
    for (const auto& connection : m_connections) {
        if (connection->waitTimeout != 0 && connection->waitingFor == pageId) {
            ready.push_back(connection->fd.get());
        }
    }
    for (int fd : ready) {
        if (Connection* connection = Find(fd)) {
            g_source_remove(connection->waitTimeout);
            connection->waitTimeout = 0;
            Flush(*connection);
        }
    }
}

gboolean ScriptBridge::OnWaitedTooLong(gpointer data) {
    auto* self = static_cast<ScriptBridge*>(data);
    for (const auto& connection : self->m_connections) {
        if (connection->waitTimeout != 0 && g_main_current_source() != nullptr &&
            g_source_get_id(g_main_current_source()) == connection->waitTimeout) {
            VELTO_ENGINE_ERR("ScriptBridge: no view for page %" G_GUINT64_FORMAT, connection->waitingFor);
            connection->waitTimeout = 0;
            self->Flush(*connection);
            break;
        }
    }
    return G_SOURCE_REMOVE;
}

// A web process speaks only for the pages it spoke for first: one process can't drive another's view.
std::string ScriptBridge::Handle(int fd, const cJSON* json) {
    if (!cJSON_IsObject(json)) {
        return "null";
    }
    auto pageId = static_cast<uint64_t>(JsonInt(json, "page", 0, INT64_MAX, 0));
    WebView* view = m_engine.FindView(pageId);
    if (view == nullptr) {
        return "null";
    }
    auto owner = m_owners.emplace(pageId, fd).first;
    if (owner->second != fd) {
        VELTO_ENGINE_ERR(
            "ScriptBridge: refused a call for page %" G_GUINT64_FORMAT " from another web process", pageId);
        return "null";
    }
    return view->HandleBridgeCall(json);
}
