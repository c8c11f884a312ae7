#pragma once

#include <string>
#include <vector>

#include "base/Lock.h"
#include "cache/VeltoCacheBase.h"

/// Accepts the URLs that begin with an item of its white list; one instance for the process.
class VeltoCachePersistPolicy : public VeltoCacheBase {
public:
    static VeltoCachePersistPolicy& Instance();

    bool ShouldCacheURL(const char* url) override { return Match(url); }
    bool ShouldReserveURL(const char* url) override { return Match(url); }
    void OnCacheURL(const char* url) override;
    void OnRemoveURL(const char* url) override;

    /// Replaces the list whole.
    void SetWhiteList(const std::vector<std::string>& list);
    /// True at the first item that `url` begins with, byte by byte; an empty item matches every URL.
    bool Match(const char* url);

private:
    VT_Mutex m_mutex;  // guards the field below
    std::vector<std::string> m_white_list;
};
