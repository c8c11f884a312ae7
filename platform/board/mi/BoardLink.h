#pragma once

/// The link of one process to velto-board: its connection and its mapping of the board's memory.
///
/// MI calls and the DirectFB system module reach the board through the one link of their process, made on
/// first use and made again in a forked child. Requests may come from any thread; they are serialised.

#include <memory>
#include <mutex>

#include "BoardProtocol.h"
#include "Handles.h"

namespace board {

class BoardLink {
public:
    /// The process's link, or null when no board runs. A link to a board that has ended is replaced by one
    /// to the board now running, if any.
    static BoardLink* Get();

    /// Connects a link of its own (the input driver's), which the caller owns; -1 when no board runs.
    /// The memory of the board is not mapped through it.
    static int ConnectRaw();

    Shared& shared() const { return *reinterpret_cast<Shared*>(m_memory.get()); }
    uint8_t* base() const { return m_memory.get(); }
    uint8_t* videoMemory() const { return m_memory.get() + kVideoMemoryOffset; }
    uint32_t panelWidth() const;
    uint32_t panelHeight() const;

    /// Sends one request and waits for its reply; false when the board has gone.
    bool Call(const Request& request, Reply* reply);

    void Bump(Counter counter, uint64_t by = 1) const;

    BoardLink(const BoardLink&) = delete;
    BoardLink& operator=(const BoardLink&) = delete;
    ~BoardLink() = default;

private:
    BoardLink(UniqueFd fd, Mapping memory) : m_fd(std::move(fd)), m_memory(std::move(memory)) {}
    static std::unique_ptr<BoardLink> Connect();

    std::mutex m_mutex;  // one request at a time on m_fd
    UniqueFd m_fd;
    Mapping m_memory;
};

/// Holds the board's display lock; a process that died holding it leaves the state as it was.
class DisplayLock {
public:
    explicit DisplayLock(Shared& shared);
    ~DisplayLock();
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

private:
    Shared& m_shared;
};

}  // namespace board
