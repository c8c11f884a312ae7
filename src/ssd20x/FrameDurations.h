#pragma once

#include <atomic>
#include <cstdint>

/// A stream's frame duration with its half and double, in ms: rewritten by the decoder thread after each
/// sample, read by the display thread; each value whole.
struct FrameDurations {
    std::atomic<int64_t> duration{40};
    std::atomic<int64_t> half{20};
    std::atomic<int64_t> twice{80};

    void Set(int64_t value, int32_t frameRate) {
        if (value <= 0) {
            value = 1000 / (frameRate >= 1 && frameRate <= 60 ? frameRate : 25);
        }
        duration = value;
        half = value / 2;
        twice = 2 * value;
    }
};
