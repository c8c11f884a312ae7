#pragma once

/// Where a process's log lines go: standard output, standard error, or a file that the sink opened itself
/// and closes at exit. Both processes may share one file: it is truncated when a process opens it, then
/// written in append mode, a whole line per write, so no line overwrites another.

#include <cstdio>
#include <string_view>

#include "base/PosixHandles.h"

class LogSink {
public:
    /// `value` as `VELTO_DEBUG_FILE` gives it: empty or "stdout", "stderr", or a path (standard output
    /// when it can't be opened).
    void Open(const char* value);
    /// Closes an owned file; nothing is written afterwards.
    void Close();

    /// Writes one whole line.
    void Write(std::string_view line);
    /// Writes with one system call, bypassing the stdio buffer (and its lock).
    void WriteDirect(std::string_view line);
    void Flush();

private:
    UniqueFd m_fd;             // an owned log file, opened in append mode; none for the standard streams
    FILE* m_stream = nullptr;  // standard output or error when the sink is one of them
};
