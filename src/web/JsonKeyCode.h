#pragma once

/// Key codes in JSON: a number, or a key name of the key-name table.

#include <cjson/cJSON.h>

#include <cstdint>
#include <string>

/// A number gives its value (truncated), a string the code of that key name (0 when unknown); false for a
/// number outside int32 and for anything else.
bool JsonToKeyCode(const cJSON* item, int32_t& out);
bool JsonGetKeyCode(const cJSON* object, const std::string& key, int32_t& out, bool defaultResult);
