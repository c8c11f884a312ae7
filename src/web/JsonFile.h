#pragma once

/// Reading a settings file of JSON whole, with the messages every reader of such a file gives.

#include <string>

#include "base/JsonGetters.h"

/// The parsed file, or null after a message naming the file's kind (`kind`: "app settings",
/// "zpn view config"): an empty path, a file that can't be opened, an empty or oversized file, or text that
/// isn't JSON. Text after the first complete value is ignored.
CJsonPtr LoadJsonFile(const std::string& path, const char* kind);

/// The first member of an object (or the first element of an array), or null.
inline const cJSON* FirstMember(const cJSON* element) {
    return (cJSON_IsObject(element) || cJSON_IsArray(element)) ? element->child : nullptr;
}
