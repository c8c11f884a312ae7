#pragma once

/// The wall clock, in seconds since the epoch, from a 64-bit source on every target: where time_t has 32
/// bits, time() answers -1 from January 2038 on.
///
/// Any thread may read it; a test replaces the source before the threads that read it start.

#include <cstdint>

namespace wall_clock {

int64_t NowSeconds();

/// A clock to answer instead of the system's, for tests; nullptr gives the system's back.
using Source = int64_t (*)();
void SetSourceForTesting(Source source);

}  // namespace wall_clock
