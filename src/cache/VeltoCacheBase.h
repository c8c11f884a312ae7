#pragma once

/// A cache policy: decides, URL by URL, whether a response may be stored and whether an entry is kept.
class VeltoCacheBase {
public:
    virtual ~VeltoCacheBase() = default;
    virtual bool ShouldCacheURL(const char* url) = 0;
    virtual bool ShouldReserveURL(const char* url) = 0;
    /// An entry for `url` was saved.
    virtual void OnCacheURL(const char* url) = 0;
    /// An entry for `url` was removed with its files.
    virtual void OnRemoveURL(const char* url) = 0;
};
