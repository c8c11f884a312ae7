#include "web/VTSitePatchImpl.h"

#include <cmath>

#include "base/JsonGetters.h"
#include "base/Log.h"
#include "base/Paths.h"
#include "web/JsonFile.h"

VELTO_LOG_MODULE("settings");

namespace {

struct UserAgentPreset {
    const char* name;
    const char* agent;
};

constexpr UserAgentPreset kUserAgentPresets[] = {
    {"d",
     "Mozilla/5.0 (linux) AppleWebKit/534.46 (KHTML,like Gecko) Version/5.1 Mobile/9A40S Safari/7354.48.3"},
    {"o", "Opera/9.80 (X11; Linux x86_64) Presto/2.12.388 Version/12.16"},
    {"m",
     "Mozilla/5.0 (iPad; CPU OS 5_0_1 like Mac OS X) AppleWebKit/534.46 (KHTML, like Gecko) Version/5.1 "
     "Mobile/9A40S Safari/7354.48.3"},
    {"a",
     "Mozilla/5.0 (Linux; U; Android 3.0; zh-cn; Xoom Build/HRI39) AppleWebKit/534.13 (KHTML, like Gecko) "
     "Version/4.0 Safari/534.13"},
};

struct FlagMember {
    const char* key;
    PageFlag flag;
    bool fallback;
};

// In the order they are read.
constexpr FlagMember kFlagMembers[] = {
    {"ld", PageFlag::LoadingIndicator, true},      {"pc", PageFlag::CloseOnScriptBackFail, false},
    {"pb", PageFlag::CloseOnScriptHistory, false}, {"wc", PageFlag::CloseOnBackFail, false},
    {"fh", PageFlag::HomeOnClose, false},          {"sb", PageFlag::Scrollbar, false},
    {"cw", PageFlag::ScriptClose, true},           {"ws", PageFlag::WebSecurity, false},
    {"xo", PageFlag::IframeFirst, false},          {"if", PageFlag::IframeSecond, false},
    {"cu", PageFlag::CollectOnKeyUp, false},       {"im", PageFlag::WebIme, false},
};

constexpr double kMaxColor = 4294967295.0;

void ParseURLList(const cJSON* array, VTPageSettings& entry) {
    int index = 0;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, array) {
        if (cJSON_IsString(item) && item->valuestring != nullptr) {
            VLOG_DBG("URL List[%d]:%s\n", index, item->valuestring);
            entry.urlList.emplace_back(item->valuestring);
        }
        ++index;
    }
}

void ParseKeyMap(const cJSON* array, VTPageSettings& entry) {
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, array) {
        int32_t from = 0;
        int32_t to = 0;
        if (JsonGetInt(item, "f", from, false) && JsonGetInt(item, "t", to, false)) {
            VLOG_DBG("Key Map from[%d] -> %d\n", from, to);
            entry.keyMap[from] = to;
        }
    }
}

bool ParseAppSetting(const cJSON* element, VTPageSettings& entry) {
    if (!JsonGetString(element, "ui", entry.url, nullptr, false)) {
        return false;
    }
    JsonGetString(element, "nv", entry.navMode, "none", true);
    JsonGetString(element, "ua", entry.userAgent, nullptr, true);
    for (const UserAgentPreset& preset : kUserAgentPresets) {
        if (entry.userAgent == preset.name) {
            entry.userAgent = preset.agent;
        }
    }
    // The two files are named relative to their folders; a name that leaves its folder is not taken.
    JsonGetString(element, "js", entry.userScript, nullptr, true);
    if (!entry.userScript.empty() && !IsContainedName(entry.userScript)) {
        VLOG_ERR("Refused user script outside the home folder: %s\n", entry.userScript.c_str());
        entry.userScript.clear();
    }
    std::string styleSheet;
    if (JsonGetString(element, "cs", styleSheet, nullptr, false)) {
        if (IsContainedName(styleSheet)) {
            entry.userStyleSheet = ResourceFilePath(styleSheet);
        } else {
            VLOG_ERR("Refused user style sheet outside the resources: %s\n", styleSheet.c_str());
        }
    }
    if (!JsonGetInt(element, "hb", entry.historyBackKey, false)) {
        VLOG_DBG("Set default history back hotkey: 0x%x\n", VTPageSettings::kDefaultHistoryBackKey);
        entry.historyBackKey = VTPageSettings::kDefaultHistoryBackKey;
    }
    double color = NAN;
    JsonGetDouble(element, "bc", color, false);
    entry.backgroundColor = color >= 0 && color <= kMaxColor ? static_cast<uint32_t>(color) : 0;
    VLOG_DBG("background color: 0x%x\n", entry.backgroundColor);
    for (const FlagMember& member : kFlagMembers) {
        JsonGetBool(element, member.key, entry.flags[static_cast<int>(member.flag)], member.fallback, true);
    }
    if (const cJSON* list = cJSON_GetObjectItemCaseSensitive(element, "us"); cJSON_IsArray(list)) {
        ParseURLList(list, entry);
    }
    if (const cJSON* map = cJSON_GetObjectItemCaseSensitive(element, "km"); cJSON_IsArray(map)) {
        ParseKeyMap(map, entry);
    }
    return true;
}

bool ParseJsPatchOverrideList(const cJSON* array, VTJSPatch& patch) {
    int index = 0;
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, array) {
        const cJSON* member = FirstMember(element);
        if (member == nullptr) {
            VLOG_ERR("Failed to get js[%s] override[%d]\n", patch.url.c_str(), index);
            return false;
        }
        if (member->string == nullptr || member->string[0] == '\0' || !cJSON_IsString(member) ||
            member->valuestring == nullptr) {
            VLOG_ERR("Parse js[%s] override[%d] error\n", patch.url.c_str(), index);
            return false;
        }
        patch.overrides[member->string] = member->valuestring;
        VLOG_DBG("js[%s]::override [%s -> %s]\n", patch.url.c_str(), member->string, member->valuestring);
        ++index;
    }
    return true;
}

bool ParseJsPatchItem(const cJSON* element, VTJSPatch& patch) {
    if (!JsonGetString(element, "ui", patch.url, nullptr, false)) {
        return false;
    }
    if (const cJSON* overrides = cJSON_GetObjectItemCaseSensitive(element, "ov"); cJSON_IsArray(overrides)) {
        return ParseJsPatchOverrideList(overrides, patch);
    }
    VLOG_WRN("Did not find url[%s] patch information\n", patch.url.c_str());
    return true;
}

bool BeginsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

VTSitePatchImpl::~VTSitePatchImpl() {
    VeltoJScriptPatcher::InstallVeltoJScriptPatcher(nullptr);
}

bool VTSitePatchImpl::LoadAppSettings(const std::string& path) {
    m_settingsFile = path;
    CJsonPtr root = LoadJsonFile(path, "app settings");
    return root && ParseSettings(root.get());
}

bool VTSitePatchImpl::ParseSettings(const cJSON* root) {
    JsonCheckString(root, "velto", "settings", true);
    if (const cJSON* patches = cJSON_GetObjectItemCaseSensitive(root, "jp"); cJSON_IsArray(patches)) {
        ParseJsPatch(patches);
    }
    const cJSON* apps = cJSON_GetObjectItemCaseSensitive(root, "apps");
    if (!cJSON_IsArray(apps)) {
        VLOG_ERR("Invalid app settings: %s\n", "apps");
        return false;
    }
    const int count = cJSON_GetArraySize(apps);
    if (count < 1) {
        VLOG_WRN("Did not find any app settings\n");
        return true;
    }
    VLOG_DBG("Found %d app settings\n", count);
    m_pageSettings.assign(static_cast<size_t>(count), VTPageSettings());
    int index = 0;
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, apps) {
        VTPageSettings& entry = m_pageSettings[static_cast<size_t>(index++)];
        entry.valid = ParseAppSetting(element, entry);
    }
    return true;
}

void VTSitePatchImpl::ParseJsPatch(const cJSON* array) {
    const int count = cJSON_GetArraySize(array);
    VLOG_DBG("Found %d js patchs\n", count);
    if (count == 0) {
        return;
    }
    m_jsPatches.resize(static_cast<size_t>(count));
    int index = 0;
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, array) {
        VTJSPatch& patch = m_jsPatches[static_cast<size_t>(index++)];
        patch.enabled = ParseJsPatchItem(element, patch);
    }
}

const VTPageSettings* VTSitePatchImpl::GetPageSettings(const std::string& url) {
    const VTPageSettings* fallback = nullptr;
    for (size_t i = 0; i < m_pageSettings.size(); ++i) {
        const VTPageSettings& entry = m_pageSettings[i];
        if (!entry.valid) {
            continue;
        }
        if (entry.url == "default") {
            VLOG_DBG("Find default page settings at%u, %p\n", static_cast<unsigned>(i),
                     static_cast<const void*>(&entry));
            fallback = &entry;
        }
        if (BeginsWith(url, entry.url)) {
            return &entry;
        }
        for (const std::string& prefix : entry.urlList) {
            if (BeginsWith(url, prefix)) {
                return &entry;
            }
        }
    }
    if (fallback != nullptr) {
        VLOG_DBG("Return default page settings: %p\n", static_cast<const void*>(fallback));
    }
    return fallback;
}

void VTSitePatchImpl::PatchJScript(VeltoJScript* script) {
    const std::string url = script->GetURL() != nullptr ? script->GetURL() : "";
    for (const VTJSPatch& patch : m_jsPatches) {
        if (!patch.enabled || patch.url != url) {
            continue;
        }
        VLOG_DBG("Found JS patch: %s\n", patch.url.c_str());
        for (const auto& [from, to] : patch.overrides) {
            VLOG_DBG("JS replace: [%s] ->  [%s]\n", from.c_str(), to.c_str());
            script->Replace(from, to);
        }
    }
}

void VTPageSettings::Dump() const {
    VLOG_DBG("Page settings[%p]:\n", static_cast<const void*>(this));
    VLOG_DBG("ui:%s\n", url.c_str());
    VLOG_DBG("us:[\n");
    for (const std::string& prefix : urlList) {
        VLOG_DBG("\t %s\n", prefix.c_str());
    }
    VLOG_DBG("]\n");
    VLOG_DBG("hb: 0x%x\n", historyBackKey);
    VLOG_DBG("km:[\n");
    for (const auto& [from, to] : keyMap) {
        VLOG_DBG("\t [0x%x -> 0x%x]\n", from, to);
    }
    VLOG_DBG("]\n");
}

std::unique_ptr<VTSitePatchImpl> LoadSitePatch(const std::string& name) {
    auto patch = std::make_unique<VTSitePatchImpl>();
    if (patch->LoadAppSettings(HomeFilePath(name)) || patch->LoadAppSettings(ResourceFilePath(name))) {
        VeltoJScriptPatcher::InstallVeltoJScriptPatcher(patch.get());
        return patch;
    }
    return nullptr;
}
