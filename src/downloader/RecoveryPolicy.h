#pragma once

#include <cstdint>

/// How a reader waits, retries and reconnects. Passed by pointer; where a call allows null, every field
/// takes its default.
struct RecoveryPolicy {
    int32_t pollInterval = 0;  // ms; the longest wait between two checks of the stream, 0 means 10
    uint32_t retries = 0;      // further open attempts after the first, or recovery passes
    int32_t retryWait = 0;     // s between attempts, 0 means 1; cut short by the cancel callback
    int32_t openTimeout = 0;   // ms for one open attempt, from the task's start; 0 means no limit
    uint32_t stallTime = 0;    // ms without data before a read reconnects; 0 means never
};
