#include <cstring>

#include "display/VTCursorSurface.h"

namespace {

constexpr const char* kCursorNames[] = {"arrow", "cross", "hand", "beam", "wait", "help"};

}  // namespace

int CursorTypeFromName(const char* name) {
    if (name == nullptr) {
        return static_cast<int>(CursorType::Arrow);
    }
    for (size_t i = 0; i < std::size(kCursorNames); ++i) {
        if (strcmp(name, kCursorNames[i]) == 0) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(CursorType::Arrow);
}

const char* CursorNameFromType(int type) {
    if (type < 0 || static_cast<size_t>(type) >= std::size(kCursorNames)) {
        return kCursorNames[0];
    }
    return kCursorNames[type];
}
