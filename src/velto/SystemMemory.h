#pragma once

/// The free-memory watch of the application process: the figures of /proc/meminfo that it reads, and the
/// rule that turns them into the low-memory status.

#include <cstdint>
#include <string>

struct MemInfo {
    uint64_t total = 0;  // all in kB
    uint64_t free = 0;
    uint64_t buffers = 0;
    uint64_t cached = 0;
    uint64_t swapCached = 0;
};

/// False when the file can't be read.
bool ReadMemInfo(MemInfo& info, const std::string& path = "/proc/meminfo");

/// Low below `limit` kB of free and cached memory; enough again only 1024 kB above it with more than 3000 kB
/// truly free; in between, the status stays.
bool NextLowMemoryStatus(bool low, const MemInfo& info, uint32_t limit);
