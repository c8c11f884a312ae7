#pragma once

/// The logging configuration of one process: where lines go and which level each tag has.
///
/// Built by the first module registration, during static initialisation, from `VELTO_DEBUG` and
/// `VELTO_DEBUG_FILE`; afterwards read-only. Both processes may share one log file: it is truncated when a
/// process opens it, then written in append mode, a whole line per write, so no line overwrites another.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include "base/PosixHandles.h"

class LogConfig {
public:
    static LogConfig& Instance();
    ~LogConfig();

    /// The level of a tag: its configured value, else the default.
    int32_t LevelOf(const char* tag) const;
    /// Writes one whole line; nothing once the owned file has been closed at exit.
    void Write(std::string_view line);
    /// Writes with one system call, bypassing the stdio buffer (and its lock).
    void WriteDirect(std::string_view line);
    /// Pushes buffered lines out (the backtrace of an assertion must survive the crash that follows).
    void Flush();

    /// Parses a `VELTO_DEBUG` value into the default and per-tag levels, reporting bad items on stdout.
    void ParseLevels(const char* value);
    int32_t DefaultLevel() const { return m_default; }

private:
    LogConfig();
    void OpenSink(const char* value);

    UniqueFd m_fd;             // an owned log file, opened in append mode; none for the standard streams
    FILE* m_stream = nullptr;  // standard output or error when the sink is one of them
    int32_t m_default = 0;
    std::map<std::string, int32_t> m_levels;
};
