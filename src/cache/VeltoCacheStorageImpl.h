#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VeltoCacheStorage.h"
#include "cache/VeltoCacheStore.h"

/// The engine's cache storage over the store: made on the first change of the cache policy, it scans its
/// root and only then installs itself into the engine.
///
/// Takes no lock: the engine's calls and `OnWhiteListUpdated` must not overlap.
class VeltoCacheStorageImpl : public VeltoCacheStorage {
public:
    /// The process's storage, over the root `PrepareCacheDir` gives and 2048 blocks.
    static VeltoCacheStorageImpl& Instance();

    /// Installs itself when `root` is usable; uninstalls itself when destroyed.
    VeltoCacheStorageImpl(const std::string& root, uint32_t quota);
    ~VeltoCacheStorageImpl() override;

    bool LoadCache(const char* url, VeltoCacheClient* client) override;
    bool CacheStart(const char* url, VeltoCacheEntry** entry) override;
    void CacheHead(VeltoCacheEntry* entry, const void* data, int len) override;
    void CacheBody(VeltoCacheEntry* entry, const void* data, int len) override;
    void CacheFinish(VeltoCacheEntry* entry, bool failed) override;

    /// The policy or its white list changed: entries it no longer accepts go.
    void OnWhiteListUpdated();
    VeltoCacheStore& Store() { return m_storage; }

private:
    VeltoCacheStore m_storage;
};

/// Entry points of the cache script object, on the main loop's thread.
/// Empties the HTTP cache: the entries of the live storage when there is one, else the files of its root.
void ClearHttpCache();
void UsePersistCachePolicy();
void UseDisableCachePolicy();
/// Replaces the white list of the persist policy; callers select that policy first.
void UpdatePersistCachePolicy(const std::vector<std::string>& list);
