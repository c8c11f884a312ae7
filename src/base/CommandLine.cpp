#include "base/CommandLine.h"

#include <glib.h>

#include <memory>

#include "base/GLibHandles.h"
#include "base/Log.h"

VELTO_LOG_MODULE("proc");

std::string EncodeCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.empty()) {
            continue;
        }
        if (argument.find_first_of("\r\n") != std::string::npos) {
            VLOG_ERR("Refused argument[%zu] with a line break\n", i);
            return std::string();
        }
        if (!line.empty()) {
            line += ' ';
        }
        GCharPtr quoted(g_shell_quote(argument.c_str()));
        line += quoted.get();
    }
    VLOG_OUT("Cmdline: \"%s\"\n", line.c_str());
    return line;
}

bool DecodeCommandLine(const std::string& line, std::vector<std::string>& arguments) {
    gint count = 0;
    gchar** words = nullptr;
    GError* error = nullptr;
    if (!g_shell_parse_argv(line.c_str(), &count, &words, &error)) {
        const GErrorPtr owned(error);
        VLOG_OUT("Parse error:%s\n", owned ? owned->message : line.c_str());
        return false;
    }
    const GStrvPtr owned(words);
    VLOG_OUT("Cmdline: \"%s\"\n", line.c_str());
    arguments.resize(static_cast<size_t>(count));
    for (gint i = 0; i < count; ++i) {
        VLOG_OUT("Arg[%d]:\"%s\"\n", i, words[i]);
        arguments[static_cast<size_t>(i)] = words[i];
    }
    return true;
}
