#include "base/LogConfig.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>

#include "base/Log.h"

LogConfig& LogConfig::Instance() {
    static LogConfig config;
    return config;
}

LogConfig::LogConfig() {
    OpenSink(getenv("VELTO_DEBUG_FILE"));
    ParseLevels(getenv("VELTO_DEBUG"));
    const char* file = getenv("VELTO_DEBUG_FILE");
    printf("Velto VLOG env[%s], file[%s]\n", "VELTO_DEBUG", file ? file : "(null)");
}

LogConfig::~LogConfig() {
    Flush();
    m_fd.Reset();
    m_stream = nullptr;
}

void LogConfig::OpenSink(const char* value) {
    if (value == nullptr || *value == '\0' || strcmp(value, "stdout") == 0) {
        m_stream = stdout;
        return;
    }
    if (strcmp(value, "stderr") == 0) {
        m_stream = stderr;
        return;
    }
    m_fd.Reset(open(value, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666));
    if (!m_fd.IsValid()) {
        printf("Failed to open log file:%s\n", value);
        m_stream = stdout;
    }
}

void LogConfig::ParseLevels(const char* value) {
    m_default = 0;
    m_levels.clear();
    printf("Parse environment[%s]:\"%s\"\n", "VELTO_DEBUG", value ? value : "(null)");
    std::list<std::string> items;
    SplitToList(value, ",;", items);
    for (const std::string& item : items) {
        std::vector<std::string> parts;
        SplitToVector(item.c_str(), "=:", parts);
        if (parts.size() != 2) {
            printf("Find module failed from expression: %s\n", item.c_str());
            continue;
        }
        int level = 0;
        if (!ParseInt(parts[1].c_str(), level)) {
            printf("Find module level failed from expression: %s\n", item.c_str());
            continue;
        }
        m_levels[parts[0]] = level;
        if (parts[0] == "*") {
            m_default = level;
        }
        printf("Find module[%s]:%d\n", parts[0].c_str(), level);
    }
    for (const auto& [tag, level] : m_levels) {
        printf("Module[%s]:%d\n", tag.c_str(), level);
    }
    printf("Default[]:%d\n", m_default);
}

int32_t LogConfig::LevelOf(const char* tag) const {
    if (tag == nullptr || *tag == '\0') {
        return m_default;
    }
    auto found = m_levels.find(tag);
    return found == m_levels.end() ? m_default : found->second;
}

void LogConfig::Write(std::string_view line) {
    if (m_fd.IsValid()) {
        // One write per line: with O_APPEND, lines of both processes land whole and in order.
        while (!line.empty()) {
            const ssize_t written = write(m_fd.Get(), line.data(), line.size());
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return;
            }
            line.remove_prefix(static_cast<size_t>(written));
        }
    } else if (m_stream != nullptr) {
        // Flushed at once: a pipe or a file behind the stream would otherwise hold the lines back, and lose
        // them when the process is killed.
        flockfile(m_stream);
        fwrite(line.data(), 1, line.size(), m_stream);
        fflush(m_stream);
        funlockfile(m_stream);
    }
}

void LogConfig::Flush() {
    if (m_stream != nullptr) {
        fflush(m_stream);
    }
}

void LogConfig::WriteDirect(std::string_view line) {
    const int fd = m_fd.IsValid() ? m_fd.Get() : (m_stream != nullptr ? fileno(m_stream) : -1);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
    }
}
