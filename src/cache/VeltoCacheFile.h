#pragma once

#include <cstdint>
#include <string>

#include "VeltoCacheStorage.h"
#include "cache/CacheIndex.h"

/// One cached response: a directory under the cache root with the files "index" (the URL, and the lengths
/// and digests of the other two), "head" and "body". Written while the engine streams the response; head and
/// body reach the disk before "index" is put in place, so a directory without a whole index is an
/// interrupted caching, and one whose files don't match their index was damaged. Owned by the store; used by
/// one thread at a time.
/// Removes an entry's directory: the index first, so that a process that dies half way leaves an invalid
/// entry, then head and body whatever they have become (a link goes, never what it points to; a folder
/// goes with its tree), then the directory. Other names in it stay, and so does the directory.
bool RemoveEntryDirectory(const std::string& dir);

class VeltoCacheFile : public VeltoCacheEntry {
public:
    /// `not_cached` for an entry made for a new caching; the disk is not touched.
    VeltoCacheFile(const std::string& dir, bool not_cached, const char* url);
    ~VeltoCacheFile() override;
    VeltoCacheFile(const VeltoCacheFile&) = delete;
    VeltoCacheFile& operator=(const VeltoCacheFile&) = delete;

    uint32_t GetBlocks() const { return m_index_blocks + m_head_blocks + m_body_blocks; }
    bool IsInCacheing() const { return m_in_caching; }
    bool IsAutoPurge() const { return m_auto_purge; }
    /// Complete: every chunk written, the index saved. Only such an entry is served or kept.
    bool IsValid() const { return m_valid; }
    const std::string& GetURL() const { return m_url; }
    const std::string& GetDir() const { return m_dir; }
    /// The time the index was saved, to tell two entries for one URL apart; 0 when unknown.
    int64_t GetSavedTime() const;
    bool FitsQuota(uint32_t used, uint32_t quota) const {
        return used < quota && used + GetBlocks() <= quota;
    }

    void OnCacheStart();
    bool OnCacheHead(const void* data, uint32_t len);
    bool OnCacheBody(const void* data, uint32_t len);
    /// A chunk was left out: the entry can't be complete.
    void MarkBroken() { m_broken = true; }
    /// `ok` keeps what was written, unless a chunk was lost; otherwise head and body are deleted.
    void OnCacheFinish(bool ok);
    void SetAutoPurge(bool flag);

    /// Plays the response back; false, with nothing delivered, when it can't be read whole or doesn't match
    /// its index: the caller then drops the entry.
    bool OnLoadCache(VeltoCacheClient* client);
    /// Checks a directory left by an earlier run: three regular files of `maxBytes` at most together, an
    /// index of the current form, and head and body of the lengths it gives. The URL comes from its index.
    bool LoadStorage(uint64_t maxBytes);
    /// Deletes the files and the directory, and tells the policy.
    bool RemoveStorage();
    void Flush();
    void DumpStatus() const;

private:
    // What has been written into head or body during this caching.
    struct Written {
        uint64_t length = 0;
        CacheDigest digest;
    };

    bool Write(int& fd, const char* operation, uint32_t& blocks, Written& written, const void* data,
               uint32_t len);
    bool SyncFiles();
    bool SaveURL();
    bool CheckStorage(uint64_t maxBytes);
    /// Deliver a checked head and body to the client.
    static void LoadHead(const std::string& head, VeltoCacheClient* client);
    static void LoadBody(const std::string& body, VeltoCacheClient* client);
    void RemoveFiles();
    void OpenFiles();
    void CloseFiles();
    void TruncateFiles();

    int m_head_fd = -1;
    int m_body_fd = -1;
    bool m_in_caching = false;
    bool m_not_cached = false;
    bool m_auto_purge = false;
    bool m_valid = false;
    bool m_broken = false;  // a chunk was dropped or a write failed during this caching
    Written m_head_written;
    Written m_body_written;
    CacheIndex m_index;  // what the saved or loaded index says
    uint32_t m_index_blocks = 0;
    uint32_t m_head_blocks = 0;
    uint32_t m_body_blocks = 0;
    std::string m_dir;
    std::string m_index_path;
    std::string m_head_path;
    std::string m_body_path;
    std::string m_url;
};
