#include "base/AssertionStop.h"

#include <execinfo.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kMaxFrames = 100;

}  // namespace

void WriteBacktrace(const std::function<void(const char* line)>& line) {
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    std::unique_ptr<char*, decltype(&free)> symbols(backtrace_symbols(frames, count), &free);
    char text[1024];
    snprintf(text, sizeof(text), "backtrace %d addresses\n", count);
    line(text);
    if (!symbols) {
        return;
    }
    line("---------- back trace ----------\n");
    for (int i = 0; i < count; ++i) {
        snprintf(text, sizeof(text), "\tfunction[%d]::%s\n", i, symbols.get()[i]);
        line(text);
    }
    line("---------- done   --------------\n");
}

void StopAfterAssertion(unsigned hangSeconds, unsigned crashSeconds) {
    static const bool crash = getenv("VELTO_ASSERION_CRASH") != nullptr;
    if (!crash) {
        for (;;) {
            sleep(hangSeconds);
        }
    }
    sleep(crashSeconds);
    signal(SIGSEGV, SIG_DFL);
    raise(SIGSEGV);
    abort();
}
