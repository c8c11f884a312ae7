#pragma once

/// "Entr" and "Exit" trace lines, at LOG level, around a function's body. Needs the file's logger.

#include <string_view>

#include "base/Log.h"

class LogTraceScope {
public:
    LogTraceScope(const LogModule& module, std::string_view file, int line, const char* function)
        : m_module(module), m_file(file), m_line(line), m_function(function) {
        if (m_module.IsEnabled(LogLevel::Log)) {
            m_module.Emit(LogLevel::Log, m_file, m_line, m_function, "Entr\n");
        }
    }
    ~LogTraceScope() {
        if (m_module.IsEnabled(LogLevel::Log)) {
            m_module.Emit(LogLevel::Log, m_file, m_line, m_function, "Exit\n");
        }
    }
    LogTraceScope(const LogTraceScope&) = delete;
    LogTraceScope& operator=(const LogTraceScope&) = delete;

private:
    const LogModule& m_module;
    std::string_view m_file;
    int m_line;
    const char* m_function;
};

#define VLOG_TRACE_SCOPE() \
    const LogTraceScope velto_trace_scope(VeltoLogModule(), LogSourcePath(__FILE__), __LINE__, __func__)
