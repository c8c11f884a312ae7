#pragma once

// Reading and writing the bridge's JSON messages. What the web process sends is outside input: every
// reader checks the type of what it reads and answers a default otherwise.

#include <cjson/cJSON.h>
#include <stdint.h>

#include <memory>
#include <string>

struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

inline JsonPtr JsonParse(const std::string& text) {
    return JsonPtr(cJSON_ParseWithLength(text.data(), text.size()));
}

inline std::string JsonPrint(const cJSON* json) {
    char* text = cJSON_PrintUnformatted(json);
    std::string out = text != nullptr ? text : "null";
    cJSON_free(text);
    return out;
}

inline std::string JsonString(const cJSON* object, const char* key, const std::string& fallback = "") {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    return cJSON_IsString(item) && item->valuestring != nullptr ? item->valuestring : fallback;
}

inline double JsonNumber(const cJSON* object, const char* key, double fallback = 0) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    return cJSON_IsNumber(item) ? item->valuedouble : fallback;
}

/// An integer within [low, high], else `fallback`.
inline int64_t JsonInt(const cJSON* object, const char* key, int64_t low, int64_t high, int64_t fallback) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    if (!cJSON_IsNumber(item) || !(item->valuedouble >= static_cast<double>(low)) ||
        !(item->valuedouble <= static_cast<double>(high))) {
        return fallback;
    }
    return static_cast<int64_t>(item->valuedouble);
}

inline bool JsonBool(const cJSON* object, const char* key) {
    return cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(object, key));
}
