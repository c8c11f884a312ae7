#pragma once

#include "cache/VeltoCacheBase.h"

/// Refuses everything; one object for the process.
class VeltoCacheDisablePolicy : public VeltoCacheBase {
public:
    static VeltoCacheDisablePolicy& Instance();

    bool ShouldCacheURL(const char* url) override;
    bool ShouldReserveURL(const char* url) override;
    void OnCacheURL(const char* url) override;
    void OnRemoveURL(const char* url) override;
};
