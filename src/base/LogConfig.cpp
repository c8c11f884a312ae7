#include "base/LogConfig.h"

#include <cstdio>
#include <cstdlib>

LogConfig& LogConfig::Instance() {
    static LogConfig config;
    return config;
}

LogConfig::LogConfig() {
    const char* file = getenv("VELTO_DEBUG_FILE");
    m_sink.Open(file);
    m_levels.Parse(getenv("VELTO_DEBUG"));
    printf("Velto VLOG env[%s], file[%s]\n", "VELTO_DEBUG", file ? file : "(null)");
}

LogConfig::~LogConfig() {
    m_sink.Close();
}
