#include "base/DebugModule.h"

#include <execinfo.h>
#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

/// The digit after "name=" at the first occurrence of `name` in `value`, or -1.
int32_t DigitAfter(const char* value, const char* name) {
    const char* found = strstr(value, name);
    if (found == nullptr) {
        return -1;
    }
    const char* after = found + strlen(name);
    if (after[0] == '=' && after[1] >= '0' && after[1] <= '9') {
        return after[1] - '0';
    }
    return -1;
}

}  // namespace

DebugModule::DebugModule(const char* name, const char* variable) : m_name(name) {
    const char* value = getenv(variable);
    if (value == nullptr) {
        return;
    }
    int32_t level = DigitAfter(value, name);
    if (level >= 0) {
        printf("Found Module[%s], level = %d\n", name, level);
    } else {
        level = DigitAfter(value, "*");
    }
    if (level >= 0) {
        m_level = level;
    }
}

void DebugModule::Print(int32_t level, const char* format, ...) const {
    if (m_level < level) {
        return;
    }
    va_list args;
    va_start(args, format);
    vfprintf(stdout, format, args);
    va_end(args);
    fflush(stdout);
}

void DebugModule::AssertFailed() const {
    void* frames[100];
    const int count = backtrace(frames, 100);
    std::unique_ptr<char*, decltype(&free)> symbols(backtrace_symbols(frames, count), &free);
    printf("backtrace %d addresses\n", count);
    if (symbols) {
        printf("---------- back trace ----------\n");
        for (int i = 0; i < count; ++i) {
            printf("\tfunction[%d]::%s\n", i, symbols.get()[i]);
        }
        printf("---------- done   --------------\n");
    }
    fflush(stdout);
    symbols.reset();
    static const bool crash = getenv("VELTO_ASSERION_CRASH") != nullptr;
    if (!crash) {
        for (;;) {
            sleep(1);
        }
    }
    sleep(3);
    signal(SIGSEGV, SIG_DFL);
    raise(SIGSEGV);
    abort();
}
