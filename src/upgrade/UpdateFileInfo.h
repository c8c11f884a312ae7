#pragma once

#include <cstdint>
#include <string>

/// One file of an update document, as the updater found and handled it.
struct UpdateFileInfo {
    bool valid = false;       // the entry had all three strings and a name inside the home directory
    bool needUpdate = false;  // the local copy differed, so an update was attempted
    int32_t version = 0;
    std::string fileName;  // relative to the home directory
    std::string md5;       // 32 lower-case hexadecimal digits
    std::string url;
};
