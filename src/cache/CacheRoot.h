#pragma once

/// Where the HTTP cache keeps its entries.

#include <string>

/// `VELTO_CACHE_DIR`, or "disk" under the home directory when it is unset, empty or names a system
/// directory, however spelt ("/etc/", "//usr", "/opt/../etc" and links to them alike).
std::string ChooseCacheDir();
/// `root` when it is a directory or can be made one; the empty string, which turns the cache off, else.
std::string PrepareCacheDir(const std::string& root);
/// Whether `path` names one of the system directories the cache never takes for its root.
bool IsRefusedCacheRoot(const std::string& path);
