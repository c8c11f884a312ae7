#pragma once

#include "base/Lock.h"
#include "cache/VeltoCacheBase.h"

/// Forwards to the current policy; the store and the entries talk only to it. Without a policy nothing is
/// cached. Its lock is held for the whole forwarded call and comes before a policy's own.
class VeltoCacheImpl : public VeltoCacheBase {
public:
    static VeltoCacheImpl& Instance();
    ~VeltoCacheImpl() override;

    /// Not owned; null is allowed.
    void SetPolicy(VeltoCacheBase* policy);

    bool ShouldCacheURL(const char* url) override;
    bool ShouldReserveURL(const char* url) override;
    void OnCacheURL(const char* url) override;
    void OnRemoveURL(const char* url) override;

private:
    VeltoCacheImpl() = default;

    VT_Mutex m_mutex;  // guards the field below
    VeltoCacheBase* m_policy = nullptr;
};
