#include "cehtml/CachePlugin.h"

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "base/Log.h"
#include "cache/VeltoCacheStorageImpl.h"

VELTO_LOG_MODULE("cachep");

CachePlugin::CachePlugin() {
    AddProperty("whitelist");
}

bool CachePlugin::SetProperty(const char* name, VJSValue& value) {
    VLOG_DBG("CachePlugin[%p]::SetProperty(%s)\n", static_cast<void*>(this), name);
    if (strcmp(name, "whitelist") != 0) {
        return false;
    }
    const std::string& text = value.GetString();
    VLOG_DBG("New whitelist:%s\n", text.c_str());
    if (text.empty()) {
        return true;
    }
    std::list<std::string> entries;
    SplitToList(text.c_str(), ",", entries);
    UsePersistCachePolicy();
    UpdatePersistCachePolicy(std::vector<std::string>(entries.begin(), entries.end()));
    return true;
}
