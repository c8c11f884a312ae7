#include "FuzzSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fuzz {

namespace {

std::string& ScratchPath() {
    static std::string path;
    return path;
}

void RemoveScratch() {
    std::error_code error;
    std::filesystem::remove_all(ScratchPath(), error);
}

}  // namespace

void PrepareScratch() {
    const char* tmp = getenv("TMPDIR");
    std::string folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/scratch-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        Fail("mkdtemp");
    }
    ScratchPath() = folder;
    setenv("VELTO_HOME", folder.c_str(), 1);
    setenv("VELTO_RSRC", folder.c_str(), 1);
    atexit(RemoveScratch);
}

const std::string& Scratch() {
    return ScratchPath();
}

std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = ScratchPath() + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Fail("open scratch file");
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) {
            Fail("write scratch file");
        }
        done += static_cast<size_t>(n);
    }
    close(fd);
    return path;
}

void Fail(const char* what) {
    fprintf(stderr, "fuzz property failed: %s\n", what);
    abort();
}

}  // namespace fuzz
