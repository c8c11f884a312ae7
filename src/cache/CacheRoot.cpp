#include "cache/CacheRoot.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "base/FileUtils.h"
#include "base/Paths.h"

namespace {

constexpr const char* kRefusedRoots[] = {"/",       "/bin",    "/var",   "/usr",     "/etc",
                                         "/vendor", "/config", "/mslib", "/include", "/opt",
                                         "/system", "/proc",   "/dev",   "/lib"};

// The absolute path with ".", ".." and repeated or trailing slashes resolved, without the file system.
std::string Lexical(const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[PATH_MAX];
        absolute = std::string(getcwd(cwd, sizeof(cwd)) ? cwd : "") + "/" + path;
    }
    std::vector<std::string> parts;
    size_t begin = 0;
    while (begin <= absolute.size()) {
        size_t end = absolute.find('/', begin);
        if (end == std::string::npos) {
            end = absolute.size();
        }
        const std::string part = absolute.substr(begin, end - begin);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    std::string out;
    for (const std::string& part : parts) {
        out += "/" + part;
    }
    return out.empty() ? "/" : out;
}

bool IsRefusedSpelling(const std::string& path) {
    for (const char* refused : kRefusedRoots) {
        if (path == refused) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsRefusedCacheRoot(const std::string& path) {
    if (IsRefusedSpelling(Lexical(path))) {
        return true;
    }
    // A link, or a spelling through one, to a system directory.
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr && IsRefusedSpelling(resolved);
}

std::string ChooseCacheDir() {
    const char* value = getenv("VELTO_CACHE_DIR");
    if (value == nullptr || *value == '\0' || IsRefusedCacheRoot(value)) {
        return HomeFilePath("disk");
    }
    return value;
}

std::string PrepareCacheDir(const std::string& root) {
    if (IsDir(root) || MakeDir(root)) {
        return root;
    }
    return std::string();
}
