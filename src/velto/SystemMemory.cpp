#include "velto/SystemMemory.h"

#include <fstream>
#include <sstream>

namespace {

constexpr uint64_t kHysteresisKB = 1024;
constexpr uint64_t kMinTrulyFreeKB = 3000;

struct Field {
    const char* name;
    uint64_t MemInfo::*value;
};
constexpr Field kFields[] = {
    {"MemTotal:", &MemInfo::total}, {"MemFree:", &MemInfo::free},          {"Buffers:", &MemInfo::buffers},
    {"Cached:", &MemInfo::cached},  {"SwapCached:", &MemInfo::swapCached},
};

}  // namespace

bool ReadMemInfo(MemInfo& info, const std::string& path) {
    std::ifstream file(path);
    if (!file.is_open()) {
        return false;
    }
    MemInfo read;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string name;
        uint64_t value = 0;
        if (!(words >> name >> value)) {
            continue;
        }
        for (const Field& field : kFields) {
            if (name == field.name) {
                read.*field.value = value;
            }
        }
    }
    info = read;
    return true;
}

bool NextLowMemoryStatus(bool low, const MemInfo& info, uint32_t limit) {
    const uint64_t available = info.free + info.cached;
    if (available < limit) {
        return true;
    }
    if (available > uint64_t(limit) + kHysteresisKB && info.free > kMinTrulyFreeKB) {
        return false;
    }
    return low;
}
