#include "base/LogSink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

void LogSink::Open(const char* value) {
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

void LogSink::Close() {
    Flush();
    m_fd.Reset();
    m_stream = nullptr;
}

void LogSink::Write(std::string_view line) {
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

void LogSink::Flush() {
    if (m_stream != nullptr) {
        fflush(m_stream);
    }
}

void LogSink::WriteDirect(std::string_view line) {
    const int fd = m_fd.IsValid() ? m_fd.Get() : (m_stream != nullptr ? fileno(m_stream) : -1);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
    }
}
