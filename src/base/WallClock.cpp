#include "base/WallClock.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace wall_clock {
namespace {

std::atomic<Source> g_source{nullptr};

// The kernel's timespec with 64-bit seconds, as clock_gettime64 fills it on 32-bit targets.
struct Timespec64 {
    int64_t seconds;
    int64_t nanoseconds;
};

int64_t SystemSeconds() {
#ifdef SYS_clock_gettime64
    if constexpr (sizeof(time_t) < sizeof(int64_t)) {
        Timespec64 now{};
        if (syscall(SYS_clock_gettime64, CLOCK_REALTIME, &now) == 0) {
            return now.seconds;
        }
        // A kernel before 5.1, whose clock can't pass 2038 either.
    }
#endif
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

}  // namespace

int64_t NowSeconds() {
    const Source source = g_source.load(std::memory_order_acquire);
    return source != nullptr ? source() : SystemSeconds();
}

void SetSourceForTesting(Source source) {
    g_source.store(source, std::memory_order_release);
}

}  // namespace wall_clock
