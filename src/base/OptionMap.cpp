#include "base/OptionMap.h"

#include "base/Log.h"

VELTO_LOG_MODULE("proc");

void Parse(OptionMap& options, int argc, const char* const* argv) {
    std::string pending;
    bool hasPending = false;
    for (int i = 0; i < argc; ++i) {
        const char* item = argv[i];
        if (item == nullptr || item[0] == '\0' || item[0] == ' ') {
            VLOG_DBG("skip argument:%s\n", item ? item : "");
            continue;
        }
        if (item[0] == '-' && item[1] != '\0' && item[1] != '-') {
            if (hasPending) {
                options[pending].clear();
            }
            pending = item + 1;
            hasPending = true;
        } else if (hasPending) {
            options[pending] = item;
            hasPending = false;
        } else {
            VLOG_DBG("skip argument:%s\n", item);
        }
    }
    if (hasPending) {
        options[pending].clear();
    }
}

bool GetOption(const OptionMap& options, const std::string& name) {
    return options.count(name) != 0;
}

bool GetOptionVal(const OptionMap& options, const std::string& name, std::string& value) {
    auto found = options.find(name);
    if (found == options.end()) {
        return false;
    }
    value = found->second;
    return true;
}
