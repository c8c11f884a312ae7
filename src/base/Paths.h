#pragma once

/// Paths under the resource directory (`VELTO_RSRC`) and the home directory (`VELTO_HOME`), each read once
/// and "." when unset or empty. The name is joined with one "/" and nothing is normalised: check a name
/// that comes from outside with `IsContainedName` before joining it.

#include <string>

std::string ResourceFilePath(const std::string& name);
std::string ResourceFilePath(const char* name);
/// "file://" followed by the resource path.
std::string ResourceFileURL(const std::string& name);
std::string ResourceFileURL(const char* name);
std::string HomeFilePath(const std::string& name);
std::string HomeFilePath(const char* name);

/// `name` under the folder that holds the program's own folder: "<prefix>/lib/x.so" for "lib/x.so" when the
/// program runs as "<prefix>/bin/veltoapp". Empty when the program's path can't be read.
std::string ProgramPrefixPath(const std::string& name);

/// True for a relative name that stays inside the directory it is joined to: not empty, not absolute, no
/// ".." component, no NUL.
bool IsContainedName(const std::string& name);
