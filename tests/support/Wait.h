#pragma once

/// Waiting in tests: for a condition with a deadline, never for a fixed time.

#include <glib.h>

#include <chrono>
#include <functional>
#include <thread>

#include "support/TimeScale.h"

namespace test {

constexpr std::chrono::milliseconds kDeadline{10000};

/// Polls `condition` until it holds or `deadline` (scaled) passes; answers its last value.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline = kDeadline) {
    const auto until = std::chrono::steady_clock::now() + Scaled(deadline);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// Iterates the default main context until `condition` holds or `deadline` (scaled) passes.
inline bool SpinLoopUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds deadline = kDeadline) {
    const auto until = std::chrono::steady_clock::now() + Scaled(deadline);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        if (!g_main_context_iteration(nullptr, FALSE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

}  // namespace test
