#include "velto/AppCommandLine.h"

#include <vector>

#include "base/CommandLine.h"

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
