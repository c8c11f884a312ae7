#pragma once

/// The one setting by which tests' deadlines grow on a slow machine: VELTO_TEST_TIME_SCALE, a factor of at
/// least 1 (1 when unset). Under user-mode emulation a first frame takes some 30 times as long as natively.
/// Only deadlines scale: what a test checks stays as it is.

#include <chrono>
#include <cstdlib>

namespace test {

inline double TimeScale() {
    static const double scale = [] {
        const char* text = std::getenv("VELTO_TEST_TIME_SCALE");
        const double value = text != nullptr ? std::atof(text) : 1.0;
        return value >= 1.0 ? value : 1.0;
    }();
    return scale;
}

inline std::chrono::milliseconds Scaled(std::chrono::milliseconds deadline) {
    return std::chrono::milliseconds(
        static_cast<std::chrono::milliseconds::rep>(deadline.count() * TimeScale()));
}

/// True under the emulator that the armhf build's tests run in, where what only the emulator can't do is
/// skipped with its reason.
inline bool Emulated() {
    return std::getenv("VELTO_TEST_EMULATED") != nullptr;
}

}  // namespace test
