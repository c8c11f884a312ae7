#include "base/JsonGetters.h"

#include "base/Log.h"

VELTO_LOG_MODULE("settings");

namespace {
const cJSON* Member(const cJSON* object, const std::string& key) {
    return object != nullptr ? cJSON_GetObjectItem(object, key.c_str()) : nullptr;
}
}  // namespace

bool JsonGetString(const cJSON* object, const std::string& key, std::string& out, const char* fallback,
                   bool defaultResult) {
    const cJSON* item = Member(object, key);
    if (cJSON_IsString(item) && item->valuestring != nullptr && item->valuestring[0] != '\0') {
        out = item->valuestring;
        VLOG_DBG("Get string object: %s = %s\n", key.c_str(), out.c_str());
        return true;
    }
    if (fallback != nullptr) {
        out = fallback;
    }
    return defaultResult;
}

bool JsonCheckString(const cJSON* object, const std::string& key, const std::string& expected,
                     bool defaultResult) {
    const cJSON* item = Member(object, key);
    if (cJSON_IsString(item) && item->valuestring != nullptr && item->valuestring[0] != '\0' &&
        expected == item->valuestring) {
        VLOG_DBG("Check string object: %s = %s\n", key.c_str(), expected.c_str());
        return true;
    }
    return defaultResult;
}

bool JsonGetBool(const cJSON* object, const std::string& key, bool& out, bool fallback, bool defaultResult) {
    const cJSON* item = Member(object, key);
    if (cJSON_IsBool(item)) {
        out = cJSON_IsTrue(item);
        VLOG_DBG("Get bool object: %s = %d\n", key.c_str(), out);
        return true;
    }
    out = fallback;
    return defaultResult;
}

bool JsonGetInt(const cJSON* object, const std::string& key, int32_t& out, bool defaultResult) {
    const cJSON* item = Member(object, key);
    if (cJSON_IsNumber(item)) {
        out = item->valueint;
        VLOG_DBG("Get integer object: %s = %d\n", key.c_str(), out);
        return true;
    }
    return defaultResult;
}

bool JsonGetDouble(const cJSON* object, const std::string& key, double& out, bool defaultResult) {
    const cJSON* item = Member(object, key);
    if (cJSON_IsNumber(item)) {
        out = item->valuedouble;
        VLOG_DBG("Get double object: %s = %f\n", key.c_str(), out);
        return true;
    }
    return defaultResult;
}
