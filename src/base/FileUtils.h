#pragma once

/// File-system helpers of the HTTP cache and the home directory, and the guarded reads and writes of files
/// that outside hands can replace. Paths are used as given: nothing is resolved or normalised, no parent is
/// created, and a symbolic link is never followed or taken for what it points to, unless a `FileGuard` lets
/// a read follow it. Failures are results, with a log line.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/PosixHandles.h"

/// What the file system tells of one file. Taken with statx(), whose times are 64-bit on every target: where
/// time_t has 32 bits, stat() fails with EOVERFLOW on any file written after January 2038.
struct FileFacts {
    mode_t mode = 0;
    uid_t uid = 0;
    uint64_t device = 0;  // with `inode`, names the file whatever path reached it
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t blocks = 0;   // allocated 512-byte blocks
    int64_t mtimeNs = 0;  // last change of the contents, in nanoseconds since the epoch
};

/// The facts of the file at `path`: of the link itself when the last part is a symbolic link, unless
/// `followLinks` says to take what it points to. False, with `errno` set, when there is none.
bool GetPathFacts(const std::string& path, bool followLinks, FileFacts& out);
/// The facts of the open file `fd`.
bool GetFdFacts(int fd, FileFacts& out);

/// Removes the tree under `dir`, then `dir`. Stops at the first subdirectory that can't be removed whole;
/// anything that is neither a file nor a directory stays, and so does the tree above it.
bool RmDirRecursive(const std::string& dir);
/// A file is unlinked, a directory removed with its tree; "." and ".." are refused; any other kind stays.
bool RemoveFileOrDir(const std::string& path);
/// A file is unlinked, an empty directory removed; "." and ".." are refused; any other kind stays.
bool RemovePath(const std::string& path);
/// A new directory "tmp_XXXXXX" under `dir` (0700); `out` gets its path.
bool MakeTempDir(const std::string& dir, std::string& out);
bool IsDir(const std::string& path);
/// One mkdir with 0700; false also when the path exists already.
bool MakeDir(const std::string& path);
bool ReadFileAsString(const std::string& path, std::string& out);
/// Writes the whole text (created or truncated, 0666); `blocks` gets its allocated 512-byte blocks.
bool WriteFile(const std::string& path, const std::string& text, unsigned& blocks);
unsigned GetFdBlocks(int fd);
bool GetFileBlocks(const std::string& path, unsigned& blocks);
bool HasFileBlocks(const std::string& path);
bool IsFile(const std::string& path, bool non_empty);
/// Always creates; -1 when neither read nor write is asked for.
int OpenFile(const std::string& path, bool read, bool write, bool truncate);
int TrunctFile(int fd);
int CloseFile(int fd);

/// The folder part of `path`: "." for a bare name, "/" for a name at the root.
std::string DirectoryOf(const std::string& path);

/// The length of the part that mkostemp() fills in, its "XXXXXX".
inline constexpr size_t kDraftSuffixLength = 6;
/// Removes the drafts that a writer killed before its rename left beside `path`: the regular files of the
/// effective user named as `path`'s last part, `infix` and the six characters of mkostemp(). Links, other
/// kinds and other users' files stay. Answers the paths removed.
std::vector<std::string> RemoveDrafts(const std::string& path, const std::string& infix);

/// Writes every byte of `bytes` to `fd`, going on after an interrupted or partial write; false, with
/// `errno` set, on any other failure.
bool WriteAll(int fd, std::string_view bytes);

/// What a guarded open of a file that outside hands can put in place may meet. Whatever it is told, it opens
/// without blocking, and takes only a regular file.
struct FileGuard {
    size_t maxBytes = 4 << 20;  // a longer file is refused, not cut
    bool followLinks = true;    // false: a symbolic link in the last place of the path is refused
    bool ownedBySelf = false;   // true: a file of another owner than the effective user is refused
};

enum class GuardedRead {
    Done,
    Missing,  // no such file: often the normal case, so it is the caller's to report
    Refused,  // logged: not a regular file, a link, another owner's, too long, or a read error
};

/// Reads the regular file at `path` whole into `out` (emptied first). A FIFO, a device or a directory in its
/// place is refused at once instead of blocking the caller.
GuardedRead ReadGuardedFile(const std::string& path, const FileGuard& guard, std::string& out);

/// Opens the regular file at `path` for writing, created with `mode` or emptied, under the same checks (the
/// size limit aside); an invalid descriptor after a log line otherwise. A file of someone else is left as
/// it was.
UniqueFd OpenGuardedFileToWrite(const std::string& path, const FileGuard& guard, mode_t mode);

/// Opens the regular file at `path` for reading and writing, created with `mode` when missing, under the
/// same checks (the size limit aside); nothing is truncated.
UniqueFd OpenGuardedFileToUpdate(const std::string& path, const FileGuard& guard, mode_t mode);

/// True when `path` names a regular file within the size limit; a refusal is logged. For paths that are
/// handed on to a reader elsewhere.
bool IsGuardedFile(const std::string& path, const FileGuard& guard);
