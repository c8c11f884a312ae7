#include "cache/VeltoCacheDisablePolicy.h"

#include "base/Log.h"

VELTO_LOG_MODULE("cache");

VeltoCacheDisablePolicy& VeltoCacheDisablePolicy::Instance() {
    static VeltoCacheDisablePolicy policy;
    return policy;
}

bool VeltoCacheDisablePolicy::ShouldCacheURL(const char* url) {
    VLOG_DBG("Disable Cache: %s\n", url ? url : "");
    return false;
}

bool VeltoCacheDisablePolicy::ShouldReserveURL(const char* url) {
    VLOG_DBG("Disable Reserve: %s\n", url ? url : "");
    return false;
}

void VeltoCacheDisablePolicy::OnCacheURL(const char* url) {
    VLOG_ERR("Unexpected Cache Append: %s\n", url ? url : "");
}

void VeltoCacheDisablePolicy::OnRemoveURL(const char* url) {
    VLOG_ERR("Unexpected Cache Remove: %s\n", url ? url : "");
}
