#include "velto/AppCommandLine.h"

#include "base/CommandLine.h"
#include "base/Log.h"

VELTO_LOG_MODULE("vltsvc");

namespace {

constexpr char kSupervisorItem[] = "-s";
constexpr char kDfbPrefix[] = "--dfb";

// What the option parser takes for an option: one dash and then anything but a dash.
bool IsOptionItem(const std::string& item) {
    return item.size() > 1 && item[0] == '-' && item[1] != '-';
}

// What the option parser takes as the value of a pending option.
bool IsValueItem(const std::string& item) {
    return !item.empty() && item[0] != ' ' && !IsOptionItem(item);
}

}  // namespace

std::string EncodeAppCommandLine(const std::string& program, const std::string& dfbArgument,
                                 const std::string& type, const std::string& url) {
    std::vector<std::string> arguments = {program, dfbArgument};
    if (!type.empty()) {
        arguments.insert(arguments.end(), {"-t", type});
    }
    if (!url.empty()) {
        arguments.insert(arguments.end(), {"-u", url});
    }
    return EncodeCommandLine(arguments);
}

bool SplitWidgetArg(const std::string& text, std::string& ap, std::string& ui) {
    if (text.empty()) {
        return false;
    }
    size_t separator = text.find(':');
    if (separator == std::string::npos) {
        separator = text.find('|');
    }
    if (separator == std::string::npos) {
        ap = text;
        ui.clear();
        return true;
    }
    ap = text.substr(0, separator);
    ui = text.substr(separator + 1);
    return !ap.empty();
}

std::vector<std::string> ChildArguments(const std::vector<std::string>& line, const std::string& program,
                                        const std::string& dfbArgument) {
    std::vector<std::string> argv;
    // The first item is only the child's argv[0]; one that would parse as an option is looked at as one.
    const bool keepFirst = !line.empty() && !IsOptionItem(line[0]) && line[0].rfind(kDfbPrefix, 0) != 0;
    argv.push_back(keepFirst ? line[0] : program);
    if (!dfbArgument.empty()) {
        argv.push_back(dfbArgument);
    }
    for (size_t i = keepFirst ? 1 : 0; i < line.size(); ++i) {
        const std::string& item = line[i];
        if (item == kSupervisorItem) {
            VLOG_ERR("Dropped %s from a child's line: a child is an application\n", item.c_str());
            if (i + 1 < line.size() && IsValueItem(line[i + 1])) {
                VLOG_ERR("Dropped %s from a child's line: the value of %s\n", line[i + 1].c_str(),
                         item.c_str());
                ++i;
            }
        } else if (item.rfind(kDfbPrefix, 0) == 0) {
            if (item != dfbArgument) {
                VLOG_ERR("Dropped %s from a child's line: the display is the supervisor's\n", item.c_str());
            }
        } else {
            argv.push_back(item);
        }
    }
    return argv;
}
