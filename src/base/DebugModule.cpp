#include "base/DebugModule.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/AssertionStop.h"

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
    WriteBacktrace([](const char* line) { fputs(line, stdout); });
    fflush(stdout);
    StopAfterAssertion(1, 3);
}
