#include "browser/StorageLog.h"

const DebugModule& StorageLog() {
    static const DebugModule module("storage", "VELTO_DEBUG");
    return module;
}
