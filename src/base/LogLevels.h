#pragma once

/// The level of each log tag, from `VELTO_DEBUG`: "tag=level" items separated by ',' or ';' (':' may stand
/// for '='); the tag "*" also sets the default.

#include <cstdint>
#include <map>
#include <string>

class LogLevels {
public:
    /// Replaces every level, reporting bad items on stdout.
    void Parse(const char* value);
    /// The level of a tag: its configured value, else the default.
    int32_t LevelOf(const char* tag) const;
    int32_t Default() const { return m_default; }

private:
    int32_t m_default = 0;
    std::map<std::string, int32_t> m_levels;
};
