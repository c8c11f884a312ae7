#pragma once

/// Files and clocks past January 2038, where a 32-bit time_t ends: stat() and time() fail there on the chip.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace test {

/// 2040-01-01 00:00:00 UTC.
constexpr int64_t kPast2038 = 2208988800;

/// Sets the last access and change of `path` (of a link itself, not its target) to `seconds`. A 32-bit
/// time_t can't carry such a time to utimensat(): there the 64-bit call is made directly.
inline bool SetFileTime(const std::string& path, int64_t seconds) {
    if constexpr (sizeof(time_t) >= sizeof(int64_t)) {
        const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
        return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
    } else {
#ifdef SYS_utimensat_time64
        const int64_t times[4] = {seconds, 0, seconds, 0};
        return syscall(SYS_utimensat_time64, AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
#else
        return false;
#endif
    }
}

}  // namespace test
