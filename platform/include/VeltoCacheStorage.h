#pragma once

// The engine's disk cache of HTTP responses, supplied by the application.

/// A response being cached. The storage owns it; the engine never deletes one.
class VeltoCacheEntry {
public:
    virtual ~VeltoCacheEntry() = default;
};

/// Receives a cached response during `LoadCache`.
class VeltoCacheClient {
public:
    virtual ~VeltoCacheClient() = default;
    virtual void OnLoadStart() = 0;
    virtual void OnLoadFinish() = 0;
    /// One head line, its newline included.
    virtual void OnLoadHead(const char* data, int len) = 0;
    /// One body chunk of at most 1024 bytes.
    virtual void OnLoadBody(const char* data, int len) = 0;
};

/// The engine never makes two of these calls at once.
class VeltoCacheStorage {
public:
    virtual ~VeltoCacheStorage() = default;
    /// Delivers the whole cached response for `url` before it returns true; false to fetch from the net.
    virtual bool LoadCache(const char* url, VeltoCacheClient* client) = 0;
    /// True and an entry to fill when the response to `url` is to be cached.
    virtual bool CacheStart(const char* url, VeltoCacheEntry** entry) = 0;
    virtual void CacheHead(VeltoCacheEntry* entry, const void* data, int len) = 0;
    virtual void CacheBody(VeltoCacheEntry* entry, const void* data, int len) = 0;
    /// Ends `entry`; `failed` discards it.
    virtual void CacheFinish(VeltoCacheEntry* entry, bool failed) = 0;

    /// Keeps `storage`; null removes it. Not owned. The engine doesn't consult it yet.
    static void InstallCacheStorage(VeltoCacheStorage* storage);
    /// What was installed last, or null.
    static VeltoCacheStorage* GetCacheStorage();
};
