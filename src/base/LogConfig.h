#pragma once

/// The logging configuration of one process: where lines go and which level each tag has.
///
/// Built by the first module registration, during static initialisation, from `VELTO_DEBUG` and
/// `VELTO_DEBUG_FILE`; afterwards read-only.

#include <cstdint>
#include <string_view>

#include "base/LogLevels.h"
#include "base/LogSink.h"

class LogConfig {
public:
    static LogConfig& Instance();
    ~LogConfig();

    int32_t LevelOf(const char* tag) const { return m_levels.LevelOf(tag); }
    /// Writes one whole line; nothing once the owned file has been closed at exit.
    void Write(std::string_view line) { m_sink.Write(line); }
    void WriteDirect(std::string_view line) { m_sink.WriteDirect(line); }
    /// Pushes buffered lines out (the backtrace of an assertion must survive the crash that follows).
    void Flush() { m_sink.Flush(); }

    /// Parses a `VELTO_DEBUG` value into the default and per-tag levels.
    void ParseLevels(const char* value) { m_levels.Parse(value); }
    int32_t DefaultLevel() const { return m_levels.Default(); }

private:
    LogConfig();

    LogSink m_sink;
    LogLevels m_levels;
};
