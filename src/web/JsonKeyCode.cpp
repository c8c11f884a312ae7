#include "web/JsonKeyCode.h"

#include "web/KeyNameTable.h"

bool JsonToKeyCode(const cJSON* item, int32_t& out) {
    if (cJSON_IsNumber(item)) {
        out = static_cast<int32_t>(item->valuedouble);
        return true;
    }
    if (cJSON_IsString(item) && item->valuestring != nullptr) {
        out = KeyNameToSymbol(item->valuestring);
        return true;
    }
    return false;
}

bool JsonGetKeyCode(const cJSON* object, const std::string& key, int32_t& out, bool defaultResult) {
    return JsonToKeyCode(cJSON_GetObjectItemCaseSensitive(object, key.c_str()), out) || defaultResult;
}
