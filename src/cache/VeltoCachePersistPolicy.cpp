#include "cache/VeltoCachePersistPolicy.h"

#include "base/Log.h"

VELTO_LOG_MODULE("cache");

VeltoCachePersistPolicy& VeltoCachePersistPolicy::Instance() {
    static VeltoCachePersistPolicy policy;
    return policy;
}

void VeltoCachePersistPolicy::OnCacheURL(const char* url) {
    VLOG_DBG("Cache Append: %s\n", url ? url : "");
}

void VeltoCachePersistPolicy::OnRemoveURL(const char* url) {
    VLOG_DBG("Cache Remove: %s\n", url ? url : "");
}

void VeltoCachePersistPolicy::SetWhiteList(const std::vector<std::string>& list) {
    VT_AutoLock lock(m_mutex);
    m_white_list = list;
}

bool VeltoCachePersistPolicy::Match(const char* url) {
    const char* uri = url;
    VT_ASSERT(uri);
    const std::string text(uri);
    VT_AutoLock lock(m_mutex);
    for (const std::string& item : m_white_list) {
        if (text.compare(0, item.size(), item) == 0) {
            return true;
        }
    }
    return false;
}
