#include "web/JsonFile.h"

#include "base/FileUtils.h"
#include "base/Log.h"

VELTO_LOG_MODULE("settings");

namespace {

constexpr int kShownErrorBytes = 80;

}  // namespace

CJsonPtr LoadJsonFile(const std::string& path, const char* kind) {
    if (path.empty()) {
        VLOG_ERR("Empty %s file path\n", kind);
        return nullptr;
    }
    VLOG_DBG("Loading %s file:%s\n", kind, path.c_str());
    std::string text;
    // A pipe or a folder in the file's place is refused at once: reading it would hold the main loop.
    if (ReadGuardedFile(path, FileGuard(), text) != GuardedRead::Done) {
        VLOG_ERR("Fail to open %s file:%s\n", kind, path.c_str());
        return nullptr;
    }
    if (text.empty()) {
        VLOG_WRN("Invalid %s file:%s\n", kind, path.c_str());
        return nullptr;
    }
    VLOG_DBG("Parsing %s file:%s\n", kind, path.c_str());
    const char* end = nullptr;
    CJsonPtr root(cJSON_ParseWithLengthOpts(text.data(), text.size(), &end, false));
    if (!root) {
        // The error position is the rest of the text: enough of it to find the place.
        VLOG_WRN("Invalid %s file:%s, \n%.*s\n", kind, path.c_str(), kShownErrorBytes,
                 end != nullptr ? end : "");
    }
    return root;
}
