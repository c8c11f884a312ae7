#include "web/JsonFile.h"

#include <fstream>

#include "base/Log.h"

VELTO_LOG_MODULE("settings");

namespace {

// A settings file is a few kilobytes; anything far larger is not one.
constexpr std::streamoff kMaxSize = 4 << 20;

}  // namespace

CJsonPtr LoadJsonFile(const std::string& path, const char* kind) {
    if (path.empty()) {
        VLOG_ERR("Empty %s file path\n", kind);
        return nullptr;
    }
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    VLOG_DBG("Loading %s file:%s\n", kind, path.c_str());
    if (!file) {
        VLOG_ERR("Fail to open %s file:%s\n", kind, path.c_str());
        return nullptr;
    }
    const std::streamoff size = file.tellg();
    std::string text;
    if (size > 0 && size <= kMaxSize) {
        text.resize(static_cast<size_t>(size));
        file.seekg(0);
        file.read(text.data(), size);
        text.resize(static_cast<size_t>(file.gcount()));
    }
    if (text.empty()) {
        VLOG_WRN("Invalid %s file:%s\n", kind, path.c_str());
        return nullptr;
    }
    VLOG_DBG("Parsing %s file:%s\n", kind, path.c_str());
    const char* end = nullptr;
    CJsonPtr root(cJSON_ParseWithLengthOpts(text.data(), text.size(), &end, false));
    if (!root) {
        VLOG_WRN("Invalid %s file:%s, \n%s\n", kind, path.c_str(), end != nullptr ? end : "");
    }
    return root;
}
