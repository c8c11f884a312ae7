#include "base/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

std::string DirectoryFrom(const char* variable) {
    const char* value = getenv(variable);
    return value != nullptr && *value != '\0' ? std::string(value) : std::string(".");
}

const std::string& ResourceDir() {
    static const std::string directory = DirectoryFrom("VELTO_RSRC");
    return directory;
}

const std::string& HomeDir() {
    static const std::string directory = DirectoryFrom("VELTO_HOME");
    return directory;
}

}  // namespace

std::string ResourceFilePath(const std::string& name) {
    return ResourceDir() + "/" + name;
}
std::string ResourceFilePath(const char* name) {
    return ResourceFilePath(std::string(name ? name : ""));
}
std::string ResourceFileURL(const std::string& name) {
    return "file://" + ResourceFilePath(name);
}
std::string ResourceFileURL(const char* name) {
    return ResourceFileURL(std::string(name ? name : ""));
}
std::string HomeFilePath(const std::string& name) {
    return HomeDir() + "/" + name;
}
std::string HomeFilePath(const char* name) {
    return HomeFilePath(std::string(name ? name : ""));
}

bool IsContainedName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) {
        return false;
    }
    std::string_view rest(name);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(slash + 1);
    }
    return true;
}

std::string ProgramPrefixPath(const std::string& name) {
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string() : (program.parent_path().parent_path() / name).string();
}
