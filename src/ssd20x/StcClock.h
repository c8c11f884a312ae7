#pragma once

#include <time.h>

#include <cstdint>

/// Milliseconds on CLOCK_MONOTONIC.
inline int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

/// A millisecond clock that counts from its last rebase.
struct StcClock {
    int64_t base = MonotonicMs();
    int64_t offset = 0;

    void Rebase() { base = MonotonicMs(); }
    int64_t Elapsed() const { return MonotonicMs() - (base + offset); }
};
