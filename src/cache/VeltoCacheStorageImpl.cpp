#include "cache/VeltoCacheStorageImpl.h"

#include "base/Log.h"
#include "cache/CacheRoot.h"
#include "cache/VeltoCacheDisablePolicy.h"
#include "cache/VeltoCacheImpl.h"
#include "cache/VeltoCachePersistPolicy.h"

VELTO_LOG_MODULE("cache");

namespace {

constexpr uint32_t kQuotaBlocks = 2048;

VeltoCacheFile* ToCacheFile(VeltoCacheEntry* entry) {
    return static_cast<VeltoCacheFile*>(entry);
}

}  // namespace

namespace {
bool g_storageMade = false;  // main loop only
}  // namespace

VeltoCacheStorageImpl& VeltoCacheStorageImpl::Instance() {
    // The forwarder first, so that it outlives the storage whose close sequence reports to it.
    VeltoCacheImpl::Instance();
    static VeltoCacheStorageImpl storage(PrepareCacheDir(ChooseCacheDir()), kQuotaBlocks);
    g_storageMade = true;
    return storage;
}

void ClearHttpCache() {
    if (g_storageMade) {
        VeltoCacheStorageImpl::Instance().Store().DiscardAll();
        return;
    }
    // Through a store of its own, which deletes only the entries that the cache made.
    VeltoCacheStore store(PrepareCacheDir(ChooseCacheDir()), kQuotaBlocks);
    if (store.IsValid()) {
        store.LoadStorage();
        store.DiscardAll();
    }
}

VeltoCacheStorageImpl::VeltoCacheStorageImpl(const std::string& root, uint32_t quota)
    : m_storage(root, quota) {
    VLOG_DBG("%s(%lu, %s)\n", "VeltoCacheStorageImpl", static_cast<unsigned long>(quota), root.c_str());
    if (m_storage.IsValid()) {
        m_storage.LoadStorage();
        VeltoCacheStorage::InstallCacheStorage(this);
    }
}

VeltoCacheStorageImpl::~VeltoCacheStorageImpl() {
    VLOG_DBG("%s\n", "~VeltoCacheStorageImpl");
    if (m_storage.IsValid()) {
        VeltoCacheStorage::InstallCacheStorage(nullptr);
        m_storage.CloseStorage();
    }
}

bool VeltoCacheStorageImpl::LoadCache(const char* url, VeltoCacheClient* client) {
    if (!m_storage.IsValid() || url == nullptr) {
        return false;
    }
    VeltoCacheFile* entry = m_storage.LookupEntry(url);
    if (entry != nullptr && !entry->IsInCacheing()) {
        if (entry->OnLoadCache(client)) {
            VLOG_DBG("%s(%p): %s\n", "LoadCache", static_cast<void*>(entry), url);
            return true;
        }
        if (client != nullptr) {
            // Unreadable: it would miss every time, so it goes now.
            m_storage.DiscardEntry(entry);
        }
    }
    VLOG_LOG("%s(skip): %s\n", "LoadCache", url);
    return false;
}

bool VeltoCacheStorageImpl::CacheStart(const char* url, VeltoCacheEntry** entry) {
    *entry = nullptr;
    if (m_storage.IsFull()) {
        VLOG_LOG("%s(quota): %s\n", "CacheStart", url ? url : "");
        return false;
    }
    VeltoCacheFile* file = m_storage.IsValid() && url != nullptr ? m_storage.CacheEntry(url) : nullptr;
    if (file == nullptr) {
        VLOG_LOG("%s(skip): %s\n", "CacheStart", url ? url : "");
        return false;
    }
    VLOG_DBG("%s(%p): %s\n", "CacheStart", static_cast<void*>(file), url);
    file->OnCacheStart();
    *entry = file;
    return true;
}

void VeltoCacheStorageImpl::CacheHead(VeltoCacheEntry* entry, const void* data, int len) {
    VLOG_LOG("%s(%p,%p,%d)\n", "CacheHead", static_cast<void*>(entry), data, len);
    VT_ASSERT(m_storage.IsValid());
    if (entry != nullptr && len >= 0) {
        m_storage.WriteHead(ToCacheFile(entry), data, static_cast<uint32_t>(len));
    }
}

void VeltoCacheStorageImpl::CacheBody(VeltoCacheEntry* entry, const void* data, int len) {
    VLOG_LOG("%s(%p,%p,%d)\n", "CacheBody", static_cast<void*>(entry), data, len);
    VT_ASSERT(m_storage.IsValid());
    if (entry != nullptr && len >= 0) {
        m_storage.WriteBody(ToCacheFile(entry), data, static_cast<uint32_t>(len));
    }
}

void VeltoCacheStorageImpl::CacheFinish(VeltoCacheEntry* entry, bool failed) {
    VT_ASSERT(m_storage.IsValid());
    if (entry == nullptr) {
        VLOG_ERR("%s(%p,%d)\n", "CacheFinish", static_cast<void*>(entry), failed ? 1 : 0);
        return;
    }
    VLOG_DBG("%s(%p,%d)\n", "CacheFinish", static_cast<void*>(entry), failed ? 1 : 0);
    VeltoCacheFile* file = ToCacheFile(entry);
    file->OnCacheFinish(!failed);
    m_storage.OnFinisEntry(file, failed);
}

void VeltoCacheStorageImpl::OnWhiteListUpdated() {
    VLOG_DBG("%s\n", "OnWhiteListUpdated");
    if (m_storage.IsValid()) {
        m_storage.RefreshStorage();
    }
}

void UsePersistCachePolicy() {
    VeltoCacheImpl::Instance().SetPolicy(&VeltoCachePersistPolicy::Instance());
}

void UseDisableCachePolicy() {
    VeltoCacheImpl::Instance().SetPolicy(&VeltoCacheDisablePolicy::Instance());
    VeltoCacheStorageImpl::Instance().OnWhiteListUpdated();
}

void UpdatePersistCachePolicy(const std::vector<std::string>& list) {
    for (const std::string& item : list) {
        VLOG_OUT("Update WhiteList: %s\n", item.c_str());
    }
    VeltoCachePersistPolicy::Instance().SetWhiteList(list);
    VeltoCacheStorageImpl::Instance().OnWhiteListUpdated();
}
