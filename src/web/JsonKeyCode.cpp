#include "web/JsonKeyCode.h"

#include <cmath>
#include <limits>

#include "base/Log.h"
#include "web/KeyNameTable.h"

VELTO_LOG_MODULE("settings");

bool JsonToKeyCode(const cJSON* item, int32_t& out) {
    if (cJSON_IsNumber(item)) {
        // Converting a double that lies outside int32 is undefined, and no such code names a key.
        const double number = item->valuedouble;
        if (!std::isfinite(number) || number < std::numeric_limits<int32_t>::min() ||
            number > std::numeric_limits<int32_t>::max()) {
            VLOG_ERR("Key code %g is out of range\n", number);
            return false;
        }
        out = static_cast<int32_t>(number);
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
