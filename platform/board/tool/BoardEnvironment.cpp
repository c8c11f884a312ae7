#include "BoardEnvironment.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace board {

std::vector<std::string> CommandEnvironment() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path modules = exe.parent_path().parent_path() / "lib" / "directfb";
    std::string args = "system=veltoboard,module-dir=" + modules.string() +
                       ",no-vt,no-sighandler,no-cursor,surface-clear,layer-buffer-mode=frontonly";
    if (const char* more = getenv("DFBARGS"); more != nullptr && *more != '\0') {
        args += ",";
        args += more;
    }
    std::vector<std::string> environment = {"DFBARGS=" + args};
    for (char** at = environ; *at != nullptr; ++at) {
        if (strncmp(*at, "DFBARGS=", 8) != 0) {
            environment.emplace_back(*at);
        }
    }
    return environment;
}

}  // namespace board
