#include "web/ZPNConfig.h"

#include <algorithm>
#include <cmath>

#include "base/JsonGetters.h"
#include "base/Log.h"
#include "web/JsonFile.h"
#include "web/JsonKeyCode.h"
#include "web/KeyNameTable.h"

VELTO_LOG_MODULE("settings");

namespace {

constexpr double kMaxColor = 4294967295.0;

// No panel is this wide; the browser clamps the edges to its screen later.
constexpr double kMaxEdge = 32767.0;

// An edge in pixels: a whole number, larger ones taken as the largest. Converting a double beyond int32
// is undefined, so nothing else reaches the integer.
bool ReadEdge(const cJSON* bounds, const char* key, const std::string& view, int32_t& edge) {
    double value = NAN;
    if (!JsonGetDouble(bounds, key, value, false)) {
        return false;
    }
    if (!std::isfinite(value) || std::trunc(value) != value) {
        VLOG_ERR("View[%s] edge \"%s\" is no whole number of pixels: %g\n", view.c_str(), key, value);
        return false;
    }
    edge = static_cast<int32_t>(std::clamp(value, -kMaxEdge, kMaxEdge));
    return true;
}

bool ParseViewBounds(const cJSON* bounds, ZPNViewConfig& view) {
    for (auto [key, edge] :
         {std::pair{"l", &view.left}, {"t", &view.top}, {"r", &view.right}, {"b", &view.bottom}}) {
        if (!ReadEdge(bounds, key, view.name, *edge)) {
            return false;
        }
    }
    return view.left >= 0 && view.top >= 0 && view.right > view.left && view.bottom > view.top;
}

bool ParseViewPrompts(const cJSON* array, ZPNViewConfig& view) {
    int index = 0;
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, array) {
        const cJSON* member = FirstMember(element);
        if (member == nullptr) {
            VLOG_ERR("Failed to get view[%s] prompts[%d]\n", view.name.c_str(), index);
            return false;
        }
        if (member->string == nullptr || member->string[0] == '\0' || !cJSON_IsString(member) ||
            member->valuestring == nullptr) {
            VLOG_ERR("Parse view[%s] prompts[%d] error\n", view.name.c_str(), index);
            return false;
        }
        view.prompts[member->string] = member->valuestring;
        ++index;
    }
    return true;
}

bool ParseViewHotKeys(const cJSON* array, ZPNViewConfig& view) {
    int index = 0;
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, array) {
        const cJSON* member = FirstMember(element);
        if (member == nullptr) {
            VLOG_ERR("Failed to get view[%s] hotkeys[%d]\n", view.name.c_str(), index);
            return false;
        }
        int32_t code = 0;
        if (member->string == nullptr || !JsonToKeyCode(member, code)) {
            VLOG_ERR("Parse view[%s] hotkeys[%d] error\n", view.name.c_str(), index);
            return false;
        }
        view.hotKeys[member->string] = code;
        ++index;
    }
    return true;
}

bool ParseViewConfig(const cJSON* element, ZPNViewConfig& view) {
    if (!JsonGetString(element, "name", view.name, nullptr, false)) {
        return false;
    }
    double color = NAN;
    JsonGetDouble(element, "bc", color, false);
    view.backgroundColor = color >= 0 && color <= kMaxColor ? static_cast<uint32_t>(color) : 0xFFFFFFFF;
    JsonGetBool(element, "tp", view.transparent, false, true);
    const cJSON* bounds = cJSON_GetObjectItemCaseSensitive(element, "bounds");
    if (!cJSON_IsObject(bounds)) {
        VLOG_ERR("Did not find view[%s] layout information\n", view.name.c_str());
    } else if (!ParseViewBounds(bounds, view)) {
        VLOG_ERR("Parse view[%s] layout failed\n", view.name.c_str());
    }
    if (const cJSON* prompts = cJSON_GetObjectItemCaseSensitive(element, "ps"); cJSON_IsArray(prompts)) {
        ParseViewPrompts(prompts, view);
    } else {
        VLOG_WRN("Did not find view[%s] prompt information\n", view.name.c_str());
    }
    if (const cJSON* hotKeys = cJSON_GetObjectItemCaseSensitive(element, "hk"); cJSON_IsArray(hotKeys)) {
        ParseViewHotKeys(hotKeys, view);
    } else {
        VLOG_WRN("Did not find view[%s] hotkey information\n", view.name.c_str());
    }
    return true;
}

}  // namespace

const std::string& ZPNViewConfig::GetPrompt(const std::string& prompt) const {
    static const std::string kNone;
    auto it = prompts.find(prompt);
    return it != prompts.end() ? it->second : kNone;
}

int32_t ZPNViewConfig::GetHotKey(const std::string& hotKey) const {
    auto it = hotKeys.find(hotKey);
    return it != hotKeys.end() ? it->second : 0;
}

void ZPNViewConfig::Dump() const {
    VLOG_DBG("View[%s] Config: {\n", name.c_str());
    VLOG_DBG("\tbackcolor:#%x\n", backgroundColor);
    VLOG_DBG("\ttransparent:%x\n", transparent);
    VLOG_DBG("\tbounds[%d,%d,%d,%d]\n", left, top, right, bottom);
    for (const auto& [key, code] : hotKeys) {
        VLOG_DBG("\tHotKey[%s]:%s(%x)\n", key.c_str(), KeySymbolToName(code), code);
    }
    for (const auto& [key, text] : prompts) {
        VLOG_DBG("\tPrompt[%s]::%s\n", key.c_str(), text.c_str());
    }
    VLOG_DBG("}\n");
}

bool ZPNConfig::LoadConfig(const std::string& path) {
    CJsonPtr root = LoadJsonFile(path, "zpn view config");
    return root && ParseZPNConfig(root.get());
}

bool ZPNConfig::ParseZPNConfig(const cJSON* root) {
    JsonCheckString(root, "velto", "settings", true);
    const cJSON* views = cJSON_GetObjectItemCaseSensitive(root, "views");
    if (!cJSON_IsArray(views)) {
        VLOG_ERR("Invalid view configs: %s\n", "views");
        return false;
    }
    const int count = cJSON_GetArraySize(views);
    if (count < 1) {
        VLOG_WRN("Did not find any view configs\n");
        return true;
    }
    VLOG_DBG("Found %d view configs\n", count);
    m_views.assign(static_cast<size_t>(count), ZPNViewConfig());
    int index = 0;
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, views) {
        ZPNViewConfig& view = m_views[static_cast<size_t>(index++)];
        view.valid = ParseViewConfig(element, view);
        if (view.valid) {
            view.Dump();
        }
    }
    return true;
}

const ZPNViewConfig* ZPNConfig::GetViewConfig(const std::string& name) const {
    for (const ZPNViewConfig& view : m_views) {
        if (view.valid && view.name == name) {
            return &view;
        }
    }
    return nullptr;
}
