#pragma once

/// Module logging: one `LogModule` per source file, with a short tag and a level.
///
/// A source file declares its logger once with `VELTO_LOG_MODULE("tag");` and then logs with
/// `VLOG_ERR("...\n", ...)` and its siblings. A statement prints when the module's level is at least the
/// statement's; a statement whose level is off evaluates none of its arguments. Levels come from
/// `VELTO_DEBUG`, the sink from `VELTO_DEBUG_FILE`, both read once per process by the first registration.
/// Any thread may log; each line reaches the sink whole.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel : int32_t {
    Out = -1,  // prints whatever the configured level, unless a level below -1 was configured
    Err = 0,   // errors and assertion lines; the default level
    Wrn = 1,
    Dbg = 2,
    Inf = 3,
    Log = 4,  // trace
};

class LogConfig;

class LogModule {
public:
    /// Registers the module under `tag` (a string literal, kept) and gives it the configured level.
    explicit LogModule(const char* tag) { Register(*this, tag); }
    /// Leaves the registry: a level set by tag never reaches a module that is gone.
    ~LogModule();
    LogModule(const LogModule&) = delete;
    LogModule& operator=(const LogModule&) = delete;

    static void Register(LogModule& module, const char* tag);

    bool IsEnabled(LogLevel level) const {
        return m_level.load(std::memory_order_relaxed) >= static_cast<int32_t>(level);
    }
    const char* GetTag() const { return m_tag; }
    int32_t GetLevel() const { return m_level.load(std::memory_order_relaxed); }

    /// Accepts -1 to 4; any other value keeps the level and writes an out-of-range line.
    void SetLevel(int32_t level);

    /// Writes one formatted line to the sink, as a whole.
    void Print(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    /// Prints the standard line prefix for `level`, then the message.
    void Emit(LogLevel level, std::string_view file, int line, const char* function, const char* format,
              ...) const __attribute__((format(printf, 6, 7)));

    /// `Emit` for a forked child before its exec: formats on the stack and writes with one system call,
    /// taking no lock.
    void EmitDirect(LogLevel level, std::string_view file, int line, const char* function, const char* format,
                    ...) const __attribute__((format(printf, 6, 7)));

    /// Prints a backtrace and never returns: sleeps for a debugger, or crashes with `VELTO_ASSERION_CRASH`.
    [[noreturn]] void AssertFailed() const;

private:
    std::atomic<int32_t> m_level{0};
    const char* m_tag = nullptr;
    LogConfig* m_config = nullptr;
};

/// Maps tags to module loggers so that a running process can change the level of a tag: several source
/// files may share one tag, and each of them takes the level.
///
/// Filled by the static initialisers before `main`; afterwards read on the main loop's thread, while a
/// module that ends (one made by a test, or any at exit) leaves it.
class LogRegistry {
public:
    static LogRegistry& Instance();
    /// Sets the level of every module registered under the tag (exact, case-sensitive); false when none is.
    bool SetLevel(const std::string& tag, int32_t level);
    /// A module is entered once, however often it is added.
    void Add(const char* tag, LogModule& module);
    void Remove(const LogModule& module);

private:
    LogRegistry() = default;
    std::mutex m_mutex;  // guards the map below
    std::multimap<std::string, LogModule*> m_modules;
};

/// Cuts `text` at any of `delimiters` (runs count as one, empty items never appear) and appends the pieces.
bool SplitToList(const char* text, const char* delimiters, std::list<std::string>& out);
bool SplitToVector(const char* text, const char* delimiters, std::vector<std::string>& out);
/// Base 10; true only when the whole text is a number (leading blanks and a sign are accepted).
bool ParseInt(const char* text, int& out);

/// The source path as log lines show it: "folder/File", without the extension.
constexpr std::string_view LogSourcePath(std::string_view file) {
    const size_t dot = file.rfind('.');
    return dot == std::string_view::npos ? file : file.substr(0, dot);
}

#define VELTO_LOG_MODULE(tag)                  \
    namespace {                                \
    LogModule s_velto_log_module{tag};         \
    inline const LogModule& VeltoLogModule() { \
        return s_velto_log_module;             \
    }                                          \
    }

#define VLOG_AT(level, ...)                                                                         \
    do {                                                                                            \
        if (VeltoLogModule().IsEnabled(level)) {                                                    \
            VeltoLogModule().Emit(level, LogSourcePath(__FILE__), __LINE__, __func__, __VA_ARGS__); \
        }                                                                                           \
    } while (0)

#define VLOG_DIRECT(level, ...)                                                                           \
    do {                                                                                                  \
        if (VeltoLogModule().IsEnabled(level)) {                                                          \
            VeltoLogModule().EmitDirect(level, LogSourcePath(__FILE__), __LINE__, __func__, __VA_ARGS__); \
        }                                                                                                 \
    } while (0)

#define VLOG_OUT(...) VLOG_AT(LogLevel::Out, __VA_ARGS__)
#define VLOG_ERR(...) VLOG_AT(LogLevel::Err, __VA_ARGS__)
#define VLOG_WRN(...) VLOG_AT(LogLevel::Wrn, __VA_ARGS__)
#define VLOG_DBG(...) VLOG_AT(LogLevel::Dbg, __VA_ARGS__)
#define VLOG_INF(...) VLOG_AT(LogLevel::Inf, __VA_ARGS__)
#define VLOG_LOG(...) VLOG_AT(LogLevel::Log, __VA_ARGS__)

/// Active in every build: a broken contract between objects is not an error to report but a fault to stop at.
#define VT_ASSERT(expr)                                \
    do {                                               \
        if (!(expr)) {                                 \
            VLOG_ERR("ASSERTION FAILED!:%s\n", #expr); \
            VeltoLogModule().AssertFailed();           \
        }                                              \
    } while (0)
