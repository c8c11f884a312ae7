#pragma once

/// File-system helpers of the HTTP cache and the home directory. Paths are used as given: nothing is
/// resolved or normalised, no parent is created, and a symbolic link is never followed or taken for what it
/// points to. Failures are results, with a log line.

#include <string>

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
bool IsFile(const std::string& path, bool nonEmpty);
/// Always creates; -1 when neither read nor write is asked for.
int OpenFile(const std::string& path, bool read, bool write, bool truncate);
int TrunctFile(int fd);
int CloseFile(int fd);
