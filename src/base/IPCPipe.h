#pragma once

/// The two ends of the named pipes that carry `IPCEvent` records, and what a manager owns to receive them.
///
/// A reader makes its pipe and watches it on the main loop, one record per wake-up. A sender opens the
/// pipe for each record and gives up at once when nobody reads it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/GIOSource.h"
#include "base/GInputHandler.h"
#include "base/IPCEvent.h"
#include "base/PosixHandles.h"

/// Receives the records of one pipe, on the main loop.
class IPCEventTarget {
public:
    virtual ~IPCEventTarget() = default;
    /// True when the record was handled.
    virtual bool OnIPCEvent(const IPCEvent& event) = 0;
};

/// A named pipe made by its reader: a stale pipe or file of that name is replaced; unlinked at the end.
class IPCFifo {
public:
    explicit IPCFifo(const std::string& path);
    ~IPCFifo();
    IPCFifo(const IPCFifo&) = delete;
    IPCFifo& operator=(const IPCFifo&) = delete;
    bool IsOk() const { return m_ok; }

private:
    bool m_ok = false;
    std::string m_path;
};

/// The sending end of one pipe.
class IPCOutput {
public:
    explicit IPCOutput(const std::string& path) : m_path(path) {}
    virtual ~IPCOutput() { Close(); }
    IPCOutput(const IPCOutput&) = delete;
    IPCOutput& operator=(const IPCOutput&) = delete;

    /// Fails at once when no process reads the pipe, and when the path holds anything but a pipe.
    bool Open();
    /// One write of the whole record: records of several writers never interleave.
    bool Write(const IPCEvent& event);
    void Close();

private:
    UniqueFd m_fd;
    std::string m_path;
};

/// The reading end: opened for reading and writing, so that it never sees the end of the file when senders
/// close, and never blocks.
class IPCInputHandler : public InputEventHandler<IPCEvent> {
public:
    IPCInputHandler(const std::string& path, IPCEventTarget* target) : m_path(path), m_target(target) {}
    ~IPCInputHandler() override { Close(); }

    bool Open();
    void Close();

    int GetFd() override { return m_fd.Get(); }
    /// Pending bytes of whole records are left to the generic reader, one record a wake-up. Otherwise a
    /// short write lies among them: everything pending is read here and what `RecoverIPCEvents` finds in it
    /// is handed over, so that the records after it are read aligned again.
    bool HandleRead() override;
    void OnInputEvent(const IPCEvent* event) override { m_target->OnIPCEvent(*event); }
    void OnInputDone() override {}

private:
    UniqueFd m_fd;
    std::string m_path;
    IPCEventTarget* m_target;
};

/// One watched pipe.
class IPCReader {
public:
    IPCReader(const std::string& path, IPCEventTarget* target, int priority);
    ~IPCReader();
    bool Start();

private:
    GIOSource m_source;
    IPCInputHandler m_handler;
    GInputHandler<IPCEvent, 1> m_input;
};

/// What a manager owns to receive records on its pipe. Without a pipe (say /tmp isn't writable) the process
/// runs on without receiving.
class IPCInput {
public:
    IPCInput(const std::string& path, IPCEventTarget* target, int priority);
    ~IPCInput();

private:
    IPCFifo m_fifo;
    std::unique_ptr<IPCReader> m_reader;
};

/// The records in `bytes`, everything that was pending on a pipe when its length made no whole number of
/// records. Writers send whole records with one write each, so the odd bytes are one short write at a
/// record boundary: of the places where it may lie, the one that leaves only well-formed records (a known
/// type, a text whose bytes after its end are zero) is taken. None, or more than one, gives no record; the
/// bytes are dropped with a line either way.
std::vector<IPCEvent> RecoverIPCEvents(std::string_view bytes);

/// Writes one record to the pipe at `path`. False when no process reads it ("No reading process!!"), or when
/// its reader's pipe is full.
/// `splitPrefix` writes an empty line head first, as the managers' own senders do.
bool SendIPCEvent(const std::string& path, const IPCEvent& event, bool splitPrefix = false);
