#pragma once

/// Getters of members of a parsed JSON object, each logging what it found. "Present" means the member exists
/// with the type named; otherwise the default result is answered.

#include <cjson/cJSON.h>

#include <cstdint>
#include <memory>
#include <string>

struct CJsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using CJsonPtr = std::unique_ptr<cJSON, CJsonDeleter>;

/// A non-empty string: `out` = its text, true. Else `out` = `fallback` when that is not null.
bool JsonGetString(const cJSON* object, const std::string& key, std::string& out, const char* fallback,
                   bool defaultResult);
/// A non-empty string equal to `expected`.
bool JsonCheckString(const cJSON* object, const std::string& key, const std::string& expected,
                     bool defaultResult);
/// The literal true or false; else `out` = `fallback`.
bool JsonGetBool(const cJSON* object, const std::string& key, bool& out, bool fallback, bool defaultResult);
/// A number: `out` = its integer value; else `out` unchanged.
bool JsonGetInt(const cJSON* object, const std::string& key, int32_t& out, bool defaultResult);
bool JsonGetDouble(const cJSON* object, const std::string& key, double& out, bool defaultResult);
