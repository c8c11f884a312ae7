#pragma once

/// The simpler debug logger of the URL store and the media I/O layers: lines on standard output, flushed,
/// with the prefixes "VT_OUT", "VT_ERR" and "VT_DBG" and no time stamp.
///
/// The level is one digit taken from `VELTO_DEBUG` ("storage=2", or "*=2" for every such module), read once
/// when the module is constructed.

#include <cstdint>

class DebugModule {
public:
    DebugModule(const char* name, const char* variable);
    DebugModule(const DebugModule&) = delete;
    DebugModule& operator=(const DebugModule&) = delete;

    const char* GetName() const { return m_name; }
    int32_t GetLevel() const { return m_level; }
    bool IsEnabled(int32_t level) const { return m_level >= level; }
    void Print(int32_t level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    [[noreturn]] void AssertFailed() const;

private:
    int32_t m_level = 0;
    const char* m_name;
};

#define VT_PRINT_AT(module, level, prefix, format, ...)                                             \
    do {                                                                                            \
        if ((module).IsEnabled(level)) {                                                            \
            (module).Print(level, prefix "[%s]::[%s:%d:%s]::" format, (module).GetName(), __FILE__, \
                           __LINE__, __func__, ##__VA_ARGS__);                                      \
        }                                                                                           \
    } while (0)

#define VT_OUT(module, format, ...) VT_PRINT_AT(module, -1, "VT_OUT", format, ##__VA_ARGS__)
#define VT_ERR(module, format, ...) VT_PRINT_AT(module, 0, "VT_ERR", format, ##__VA_ARGS__)
#define VT_DBG(module, format, ...) VT_PRINT_AT(module, 2, "VT_DBG", format, ##__VA_ARGS__)

#define VT_DEBUG_ASSERT(module, expr)                                                               \
    do {                                                                                            \
        if (!(expr)) {                                                                              \
            (module).Print(0, "VT_ERR[%s]::[%s:%d:%s]::ASSERTION FAILED!:%s\n", (module).GetName(), \
                           __FILE__, __LINE__, __func__, #expr);                                    \
            (module).AssertFailed();                                                                \
        }                                                                                           \
    } while (0)
