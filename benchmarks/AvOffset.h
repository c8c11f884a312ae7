#pragma once

// How far a clip's sound lies from its picture on the board: the moments at which a white flash reached
// the video plane and a beep's first samples were played, as the board recorded them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "BoardLink.h"

namespace avoffset {

/// The page that plays the clip at "/clips/NAME" (NAME is its "clip" parameter) on the whole panel and
/// asks for "/ready" before it starts, "/resumed" just before it plays on after a pause, "/seeking" just
/// before a seek, and "/finished" once the flash after the seek is past. The clip flashes and beeps at
/// every half second past a whole one, from 0.5 s on.
extern const char kPage[];

/// Monotonic times, in nanoseconds, of each flash and each beep, in their order.
struct Moments {
    std::vector<int64_t> flashes;
    std::vector<int64_t> beeps;
};

/// Watches the panel's centre and the sound output until `done` answers true or `limit` has passed.
Moments Watch(board::BoardLink& link, const std::function<bool()>& done, std::chrono::seconds limit);

/// Sound minus picture, in milliseconds, of the first flash and the first beep after `after`.
std::optional<double> OffsetMs(const Moments& moments, int64_t after);

}  // namespace avoffset
