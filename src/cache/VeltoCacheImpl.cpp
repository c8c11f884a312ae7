#include "cache/VeltoCacheImpl.h"

VeltoCacheImpl& VeltoCacheImpl::Instance() {
    static VeltoCacheImpl forwarder;
    return forwarder;
}

VeltoCacheImpl::~VeltoCacheImpl() {
    SetPolicy(nullptr);
}

void VeltoCacheImpl::SetPolicy(VeltoCacheBase* policy) {
    VT_AutoLock lock(m_mutex);
    m_policy = policy;
}

bool VeltoCacheImpl::ShouldCacheURL(const char* url) {
    VT_AutoLock lock(m_mutex);
    return m_policy != nullptr && m_policy->ShouldCacheURL(url);
}

bool VeltoCacheImpl::ShouldReserveURL(const char* url) {
    VT_AutoLock lock(m_mutex);
    return m_policy != nullptr && m_policy->ShouldReserveURL(url);
}

void VeltoCacheImpl::OnCacheURL(const char* url) {
    VT_AutoLock lock(m_mutex);
    if (m_policy != nullptr) {
        m_policy->OnCacheURL(url);
    }
}

void VeltoCacheImpl::OnRemoveURL(const char* url) {
    VT_AutoLock lock(m_mutex);
    if (m_policy != nullptr) {
        m_policy->OnRemoveURL(url);
    }
}
