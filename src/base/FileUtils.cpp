#include "base/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/Log.h"
#include "base/PosixHandles.h"

VELTO_LOG_MODULE("futils");

namespace {

bool FactsAt(int dirFd, const char* path, int flags, FileFacts& out) {
    constexpr unsigned kWanted =
        STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_SIZE | STATX_BLOCKS | STATX_MTIME;
    struct statx info {};
    if (statx(dirFd, path, flags, kWanted, &info) != 0) {
        return false;
    }
    constexpr int64_t kNsPerSecond = 1000000000;
    out.mode = info.stx_mode;
    out.uid = info.stx_uid;
    out.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    out.inode = info.stx_ino;
    out.size = static_cast<int64_t>(info.stx_size);
    out.blocks = static_cast<int64_t>(info.stx_blocks);
    out.mtimeNs = info.stx_mtime.tv_sec * kNsPerSecond + info.stx_mtime.tv_nsec;
    return true;
}

}  // namespace

bool GetPathFacts(const std::string& path, bool followLinks, FileFacts& out) {
    return FactsAt(AT_FDCWD, path.c_str(), followLinks ? 0 : AT_SYMLINK_NOFOLLOW, out);
}

bool GetFdFacts(int fd, FileFacts& out) {
    return FactsAt(fd, "", AT_EMPTY_PATH, out);
}

namespace {

bool IsDotOrDotDot(const std::string& path) {
    return path == "." || path == "..";
}

/// The checks after a directory was made: it must be one, and not a link to one.
bool ConfirmDirectory(const std::string& path, const char* created) {
    FileFacts info;
    if (!GetPathFacts(path, false, info)) {
        VLOG_ERR("File[%s] does not exists\n", path.c_str());
        return false;
    }
    if (S_ISDIR(info.mode)) {
        VLOG_DBG("%s: %s\n", created, path.c_str());
        return true;
    }
    if (S_ISREG(info.mode)) {
        VLOG_ERR("File[%s] is regular file\n", path.c_str());
        return false;
    }
    VLOG_ERR("File[%s] mode [%d] is not directory\n", path.c_str(), static_cast<int>(info.mode));
    return false;
}

}  // namespace

bool RmDirRecursive(const std::string& dir) {
    DirPtr listing(opendir(dir.c_str()));
    if (!listing) {
        return false;
    }
    while (dirent* entry = readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (IsDotOrDotDot(name)) {
            continue;
        }
        const std::string path = dir + "/" + name;
        FileFacts info;
        if (!GetPathFacts(path, false, info)) {
            VLOG_ERR("File %s stat error\n", path.c_str());
        } else if (S_ISDIR(info.mode)) {
            if (!RmDirRecursive(path)) {
                return false;
            }
        } else if (S_ISREG(info.mode)) {
            unlink(path.c_str());
        } else {
            VLOG_ERR("File %s mode error\n", path.c_str());
        }
    }
    return rmdir(dir.c_str()) == 0;
}

namespace {

// Unlinks a file; removes a folder when it is empty or `recursive` says so; leaves anything else.
bool RemoveEntry(const std::string& path, bool recursive) {
    FileFacts info;
    if (!GetPathFacts(path, false, info)) {
        return false;
    }
    if (S_ISREG(info.mode)) {
        return unlink(path.c_str()) == 0;
    }
    if (S_ISDIR(info.mode)) {
        return !IsDotOrDotDot(path) && (recursive ? RmDirRecursive(path) : rmdir(path.c_str()) == 0);
    }
    return true;
}

}  // namespace

bool RemoveFileOrDir(const std::string& path) {
    return RemoveEntry(path, true);
}

bool RemovePath(const std::string& path) {
    return RemoveEntry(path, false);
}

bool MakeTempDir(const std::string& dir, std::string& out) {
    if (dir.size() > 4031) {
        VLOG_ERR("Path [%s] is too long\n", dir.c_str());
        return false;
    }
    char path[4096];
    snprintf(path, sizeof(path), "%s/tmp_XXXXXX", dir.c_str());
    if (mkdtemp(path) == nullptr) {
        perror("mkdtemp");
        return false;
    }
    if (!ConfirmDirectory(path, "Created temp directpry")) {
        return false;
    }
    out = path;
    return true;
}

bool IsDir(const std::string& path) {
    FileFacts info;
    return GetPathFacts(path, false, info) && S_ISDIR(info.mode);
}

bool MakeDir(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0) {
        VLOG_DBG("Failed to create directory: %s\n", path.c_str());
        return false;
    }
    return ConfirmDirectory(path, "Created directory");
}

bool ReadFileAsString(const std::string& path, std::string& out) {
    out.clear();
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsValid()) {
        VLOG_ERR("Fail to open file:%s\n", path.c_str());
        return false;
    }
    char buffer[16384];
    ssize_t got = 0;
    while ((got = read(fd.Get(), buffer, sizeof(buffer))) > 0) {
        out.append(buffer, static_cast<size_t>(got));
    }
    return got == 0;
}

bool WriteFile(const std::string& path, const std::string& text, unsigned& blocks) {
    const UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.Get() <= 0) {
        return false;  // descriptor 0 counts as none, as everywhere in the cache
    }
    size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        const ssize_t written = write(fd.Get(), text.data() + done, text.size() - done);
        if (written <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(written);
    }
    blocks = GetFdBlocks(fd.Get());
    return ok;
}

unsigned GetFdBlocks(int fd) {
    FileFacts info;
    if (fd <= 0 || !GetFdFacts(fd, info)) {
        return 0;
    }
    return static_cast<unsigned>(info.blocks);
}

bool GetFileBlocks(const std::string& path, unsigned& blocks) {
    FileFacts info;
    if (!GetPathFacts(path, false, info) || !S_ISREG(info.mode)) {
        return false;
    }
    blocks = static_cast<unsigned>(info.blocks);
    return true;
}

bool HasFileBlocks(const std::string& path) {
    unsigned blocks = 0;
    return GetFileBlocks(path, blocks) && blocks != 0;
}

bool IsFile(const std::string& path, bool non_empty) {
    FileFacts info;
    return GetPathFacts(path, false, info) && S_ISREG(info.mode) && (!non_empty || info.size > 0);
}

int OpenFile(const std::string& path, bool read, bool write, bool truncate) {
    VLOG_DBG("OpenFile RWT[%d|%d|%d]: %s\n", read, write, truncate, path.c_str());
    int flags = O_CREAT | O_CLOEXEC;
    if (read && write) {
        flags |= O_RDWR;
    } else if (write) {
        flags |= O_WRONLY;
    } else if (read) {
        flags |= O_RDONLY;
    } else {
        return -1;
    }
    if (write && truncate) {
        flags |= O_TRUNC;
    }
    const int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) {
        VLOG_ERR("Failed to open file: %s\n", path.c_str());
    }
    VLOG_DBG("Open file[%d]: %s\n", fd, path.c_str());
    return fd;
}

int TrunctFile(int fd) {
    VLOG_DBG("Truncate file[%d]\n", fd);
    return ftruncate(fd, 0);
}

int CloseFile(int fd) {
    VLOG_DBG("Close file[%d]\n", fd);
    return close(fd);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::vector<std::string> RemoveDrafts(const std::string& path, const std::string& infix) {
    std::vector<std::string> removed;
    const size_t slash = path.rfind('/');
    const std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + infix;
    const std::string folder = DirectoryOf(path);
    DirPtr dir(opendir(folder.c_str()));
    while (const dirent* item = dir ? readdir(dir.get()) : nullptr) {
        const std::string name = item->d_name;
        if (name.size() != prefix.size() + kDraftSuffixLength ||
            name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        std::string draft = folder + "/" + name;
        FileFacts info;
        if (GetPathFacts(draft, false, info) && S_ISREG(info.mode) && info.uid == geteuid() &&
            unlink(draft.c_str()) == 0) {
            removed.push_back(std::move(draft));
        }
    }
    return removed;
}

namespace {

/// The checks on what an open found: a regular file, of the right owner, and for a read within the limit.
bool CheckOpened(const std::string& path, int fd, const FileGuard& guard, bool sized) {
    FileFacts info;
    if (!GetFdFacts(fd, info)) {
        VLOG_ERR("Refused %s: %s\n", path.c_str(), strerror(errno));
        return false;
    }
    if (!S_ISREG(info.mode)) {
        VLOG_ERR("Refused %s: not a regular file (mode 0%o)\n", path.c_str(),
                 static_cast<unsigned>(info.mode));
        return false;
    }
    if (guard.ownedBySelf && info.uid != geteuid()) {
        VLOG_ERR("Refused %s: owned by user %u\n", path.c_str(), static_cast<unsigned>(info.uid));
        return false;
    }
    if (sized && static_cast<unsigned long long>(info.size) > guard.maxBytes) {
        VLOG_ERR("Refused %s: %lld bytes, more than %zu\n", path.c_str(), static_cast<long long>(info.size),
                 guard.maxBytes);
        return false;
    }
    return true;
}

/// O_NONBLOCK keeps a FIFO from holding the open up; for a regular file it changes nothing.
UniqueFd OpenGuarded(const std::string& path, const FileGuard& guard, int flags, mode_t mode, bool& missing) {
    flags |= O_NONBLOCK | O_CLOEXEC | (guard.followLinks ? 0 : O_NOFOLLOW);
    UniqueFd fd(open(path.c_str(), flags, mode));
    missing = !fd.IsValid() && errno == ENOENT;
    if (!fd.IsValid() && !missing) {
        VLOG_ERR("Refused %s: %s\n", path.c_str(), errno == ELOOP ? "a symbolic link" : strerror(errno));
    }
    return fd;
}

UniqueFd OpenForWriting(const std::string& path, const FileGuard& guard, mode_t mode, bool truncate) {
    bool missing = false;
    // No O_TRUNC: a file that fails the checks must keep what it holds.
    UniqueFd fd = OpenGuarded(path, guard, O_RDWR | O_CREAT, mode, missing);
    if (missing) {
        VLOG_ERR("Refused %s: %s\n", path.c_str(), strerror(ENOENT));
    }
    if (!fd.IsValid() || !CheckOpened(path, fd.Get(), guard, false)) {
        return UniqueFd();
    }
    if (truncate && ftruncate(fd.Get(), 0) != 0) {
        VLOG_ERR("Failed to empty %s: %s\n", path.c_str(), strerror(errno));
        return UniqueFd();
    }
    return fd;
}

}  // namespace

GuardedRead ReadGuardedFile(const std::string& path, const FileGuard& guard, std::string& out) {
    out.clear();
    bool missing = false;
    const UniqueFd fd = OpenGuarded(path, guard, O_RDONLY, 0, missing);
    if (!fd.IsValid()) {
        return missing ? GuardedRead::Missing : GuardedRead::Refused;
    }
    if (!CheckOpened(path, fd.Get(), guard, true)) {
        return GuardedRead::Refused;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t got = read(fd.Get(), buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            VLOG_ERR("Failed to read %s: %s\n", path.c_str(), strerror(errno));
            out.clear();
            return GuardedRead::Refused;
        }
        if (got == 0) {
            return GuardedRead::Done;
        }
        if (out.size() + static_cast<size_t>(got) > guard.maxBytes) {  // it grew while being read
            VLOG_ERR("Refused %s: more than %zu bytes\n", path.c_str(), guard.maxBytes);
            out.clear();
            return GuardedRead::Refused;
        }
        out.append(buffer, static_cast<size_t>(got));
    }
}

UniqueFd OpenGuardedFileToWrite(const std::string& path, const FileGuard& guard, mode_t mode) {
    return OpenForWriting(path, guard, mode, true);
}

UniqueFd OpenGuardedFileToUpdate(const std::string& path, const FileGuard& guard, mode_t mode) {
    return OpenForWriting(path, guard, mode, false);
}

bool IsGuardedFile(const std::string& path, const FileGuard& guard) {
    bool missing = false;
    const UniqueFd fd = OpenGuarded(path, guard, O_RDONLY, 0, missing);
    if (missing) {
        VLOG_ERR("Refused %s: %s\n", path.c_str(), strerror(ENOENT));
    }
    return fd.IsValid() && CheckOpened(path, fd.Get(), guard, true);
}
