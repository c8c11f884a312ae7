#include "base/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/AssertionStop.h"
#include "base/LogConfig.h"

namespace {

constexpr const char* kLevelWords[] = {"OUT", "ERR", "WRN", "DBG", "INF", "LOG"};

const char* LevelWord(LogLevel level) {
    const int index = static_cast<int>(level) + 1;
    return index >= 0 && index < 6 ? kLevelWords[index] : "OUT";
}

/// Formats into a stack buffer, falling back to the heap for a long line, and hands the line to the sink.
class LineBuilder {
public:
    void Append(const char* format, va_list args) __attribute__((format(printf, 2, 0))) {
        va_list copy;
        va_copy(copy, args);
        const size_t room = sizeof(m_stack) - m_length;
        const int needed = m_heap.empty() ? vsnprintf(m_stack + m_length, room, format, copy) : -1;
        va_end(copy);
        if (needed >= 0 && static_cast<size_t>(needed) < room) {
            m_length += static_cast<size_t>(needed);
            return;
        }
        if (m_heap.empty()) {
            m_heap.assign(m_stack, m_length);
        }
        va_list again;
        va_copy(again, args);
        const int size = vsnprintf(nullptr, 0, format, again);
        va_end(again);
        if (size <= 0) {
            return;
        }
        const size_t old = m_heap.size();
        m_heap.resize(old + static_cast<size_t>(size) + 1);
        vsnprintf(&m_heap[old], static_cast<size_t>(size) + 1, format, args);
        m_heap.resize(old + static_cast<size_t>(size));
    }
    void Appendf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        Append(format, args);
        va_end(args);
    }
    std::string_view View() const {
        return m_heap.empty() ? std::string_view(m_stack, m_length) : std::string_view(m_heap);
    }

private:
    char m_stack[1024];
    size_t m_length = 0;
    std::string m_heap;
};

bool IsControl(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7f;
}

/// The line with every control character of its message (from `from` on) written as an escape, but for the
/// final line break: text from outside (a tag, a URL, a file) can't start a line of its own in the log.
std::string_view EscapeMessage(std::string_view line, size_t from, std::string& escaped) {
    const size_t end = !line.empty() && line.back() == '\n' ? line.size() - 1 : line.size();
    size_t first = from;
    while (first < end && !IsControl(static_cast<unsigned char>(line[first]))) {
        ++first;
    }
    if (first >= end) {
        return line;
    }
    escaped.assign(line.substr(0, first));
    for (size_t i = first; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (!IsControl(c)) {
            escaped.push_back(static_cast<char>(c));
        } else if (c == '\n') {
            escaped.append("\\n");
        } else if (c == '\r') {
            escaped.append("\\r");
        } else {
            char code[5];
            snprintf(code, sizeof(code), "\\x%02x", c);
            escaped.append(code);
        }
    }
    escaped.append(line.substr(end));
    return escaped;
}

}  // namespace

void LogModule::Register(LogModule& module, const char* tag) {
    LogConfig& config = LogConfig::Instance();
    module.m_level.store(0, std::memory_order_relaxed);
    module.m_tag = tag;
    module.m_config = &config;
    module.m_level.store(config.LevelOf(tag), std::memory_order_relaxed);
    LogRegistry::Instance().Add(tag ? tag : "", module);
}

LogModule::~LogModule() {
    // The registry was made by the first registration, so it outlives every module.
    LogRegistry::Instance().Remove(*this);
}

void LogModule::SetLevel(int32_t level) {
    if (level < static_cast<int32_t>(LogLevel::Out) || level > static_cast<int32_t>(LogLevel::Log)) {
        Print("set log level is [%d],out of range\n", level);
        return;
    }
    m_level.store(level, std::memory_order_relaxed);
}

void LogModule::Print(const char* format, ...) const {
    if (m_config == nullptr) {
        return;
    }
    LineBuilder line;
    va_list args;
    va_start(args, format);
    line.Append(format, args);
    va_end(args);
    m_config->Write(line.View());
}

void LogModule::Emit(LogLevel level, std::string_view file, int line, const char* function,
                     const char* format, ...) const {
    if (m_config == nullptr) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    LineBuilder text;
    text.Appendf("[%09ld:%09ld]-[%s][%s]-[%.*s +%04d %s]::", static_cast<long>(now.tv_sec), now.tv_nsec,
                 m_tag ? m_tag : "", LevelWord(level), static_cast<int>(file.size()), file.data(), line,
                 function);
    const size_t prefix = text.View().size();
    va_list args;
    va_start(args, format);
    text.Append(format, args);
    va_end(args);
    std::string escaped;
    m_config->Write(EscapeMessage(text.View(), prefix, escaped));
}

void LogModule::EmitDirect(LogLevel level, std::string_view file, int line, const char* function,
                           const char* format, ...) const {
    if (m_config == nullptr) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char text[512];
    int length = snprintf(text, sizeof(text),
                          "[%09ld:%09ld]-[%s][%s]-[%.*s +%04d %s]::", static_cast<long>(now.tv_sec),
                          now.tv_nsec, m_tag ? m_tag : "", LevelWord(level), static_cast<int>(file.size()),
                          file.data(), line, function);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(text)) {
        return;
    }
    va_list args;
    va_start(args, format);
    const int message = vsnprintf(text + length, sizeof(text) - static_cast<size_t>(length), format, args);
    va_end(args);
    if (message > 0) {
        length += message;
    }
    m_config->WriteDirect(std::string_view(text, std::min(static_cast<size_t>(length), sizeof(text) - 1)));
}

void LogModule::AssertFailed() const {
    if (m_config != nullptr) {
        // Each line flushed: it must survive the hang or the crash that follows.
        WriteBacktrace([this](const char* line) {
            Print("%s", line);
            m_config->Flush();
        });
    }
    StopAfterAssertion(5, 5);
}

LogRegistry& LogRegistry::Instance() {
    static LogRegistry registry;
    return registry;
}

bool LogRegistry::SetLevel(const std::string& tag, int32_t level) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto [first, last] = m_modules.equal_range(tag);
    for (auto it = first; it != last; ++it) {
        it->second->SetLevel(level);
    }
    return first != last;
}

void LogRegistry::Add(const char* tag, LogModule& module) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto [first, last] = m_modules.equal_range(tag);
    for (auto it = first; it != last; ++it) {
        if (it->second == &module) {
            return;
        }
    }
    m_modules.emplace(tag, &module);
}

void LogRegistry::Remove(const LogModule& module) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_modules.begin(); it != m_modules.end();) {
        it = it->second == &module ? m_modules.erase(it) : std::next(it);
    }
}

namespace {

template <typename Container>
bool SplitInto(const char* text, const char* delimiters, Container& out) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    if (delimiters == nullptr || *delimiters == '\0') {
        out.emplace_back(text);
        return true;
    }
    const std::string_view all(text);
    size_t start = all.find_first_not_of(delimiters);
    while (start != std::string_view::npos) {
        const size_t end = all.find_first_of(delimiters, start);
        out.emplace_back(all.substr(start, end == std::string_view::npos ? end : end - start));
        start = end == std::string_view::npos ? end : all.find_first_not_of(delimiters, end);
    }
    return true;
}

}  // namespace

bool SplitToList(const char* text, const char* delimiters, std::list<std::string>& out) {
    return SplitInto(text, delimiters, out);
}

bool SplitToVector(const char* text, const char* delimiters, std::vector<std::string>& out) {
    return SplitInto(text, delimiters, out);
}

bool ParseInt(const char* text, int& out) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}
