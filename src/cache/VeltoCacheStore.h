#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "cache/VeltoCacheFile.h"

/// The entries under the cache root, the block quota that bounds their disk use, and the purges that follow
/// the current policy. No lock: the storage serialises every call.
///
/// Only directories whose names the store itself makes are entries: anything else under the root is
/// neither loaded nor deleted.
class VeltoCacheStore {
public:
    /// An empty `root` makes the store invalid for good. `quota` in blocks of 512 bytes.
    VeltoCacheStore(const std::string& root, uint32_t quota);
    ~VeltoCacheStore();
    VeltoCacheStore(const VeltoCacheStore&) = delete;
    VeltoCacheStore& operator=(const VeltoCacheStore&) = delete;

    bool IsValid() const { return !m_root.empty(); }
    bool IsFull() const { return m_used_blocks >= m_quota_blocks; }
    bool HasRoom(uint32_t len) const;
    uint32_t UsedBlocks() const { return m_used_blocks; }
    size_t EntryCount() const { return m_entries.size(); }

    /// Loads the complete entries an earlier run left and deletes the broken ones.
    bool LoadStorage();
    /// The first entry for `url`, or null.
    VeltoCacheFile* LookupEntry(const std::string& url);
    /// The entry that a new caching of `url` writes into, or null when the policy refuses it or another
    /// caching of it is under way. An entry already listed for `url` is replaced once the new one completes.
    VeltoCacheFile* CacheEntry(const std::string& url);
    void WriteHead(VeltoCacheFile* entry, const void* data, uint32_t len);
    void WriteBody(VeltoCacheFile* entry, const void* data, uint32_t len);
    /// After the entry's `OnCacheFinish`: keeps it only when it is complete and still wanted.
    void OnFinisEntry(VeltoCacheFile* entry, bool failed);
    /// Removes an idle entry, files and all.
    void DiscardEntry(VeltoCacheFile* entry);
    /// Removes every idle entry; the root stays, and caching goes on into it.
    void DiscardAll();

    void UpdateStorageBlocks();
    void ApplyAutoPurge();
    void CleanAutoPurge();
    void FlushStorage();
    void RefreshStorage();
    void CloseStorage();

private:
    using EntryList = std::list<std::unique_ptr<VeltoCacheFile>>;

    void LoadEntry(const std::string& name);
    void DropOlderDuplicates();
    EntryList::iterator Find(const VeltoCacheFile* entry);
    void Destroy(EntryList::iterator it);
    void Write(VeltoCacheFile* entry, const void* data, uint32_t len, bool head);

    uint32_t m_used_blocks = 0;
    const uint32_t m_quota_blocks;
    const std::string m_root;
    EntryList m_entries;  // loaded in scan order, then new ones at the end
};
