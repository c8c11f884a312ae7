#include "browser/CachedFile.h"

#include <cstring>

#include "browser/StorageLog.h"

bool CachedFile::Sync() {
    const bool written = SyncCache();
    return VeltoFile::Sync() && written;
}

void CachedFile::Close() {
    SyncCache();
    VeltoFile::Close();
}

bool CachedFile::LoadCache() {
    if (m_cached) {
        return true;
    }
    if (!AllocCache()) {
        return false;
    }
    m_cached = m_cache.empty() || VeltoFile::Read(0, m_cache.data(), m_cache.size());
    if (!m_cached) {
        FreeCache();
    }
    return m_cached;
}

bool CachedFile::AllocCache() {
    const int64_t size = GetSize();
    if (size < 0) {
        return false;
    }
    m_cache.assign(static_cast<size_t>(size), 0);
    m_flags.assign((static_cast<size_t>(size) + kBlock - 1) / kBlock, 0);
    return true;
}

void CachedFile::FreeCache() {
    m_cached = false;
    m_cache = {};
    m_flags = {};
}

bool CachedFile::Truncate(int64_t length) {
    SyncCache();
    if (!VeltoFile::Truncate(length)) {
        return false;
    }
    FreeCache();
    return true;
}

bool CachedFile::Write(int64_t offset, const void* data, size_t length) {
    return m_cached ? CacheWrite(offset, data, length) : VeltoFile::Write(offset, data, length);
}

bool CachedFile::CacheWrite(int64_t offset, const void* data, size_t length) {
    if (offset < 0 || static_cast<size_t>(offset) + length > m_cache.size()) {
        return false;
    }
    memcpy(m_cache.data() + offset, data, length);
    const size_t first = static_cast<size_t>(offset) / kBlock;
    const size_t last = (static_cast<size_t>(offset) + length + kBlock - 1) / kBlock;
    for (size_t block = first; block < last; ++block) {
        m_flags[block] = 1;
    }
    return true;
}

bool CachedFile::Read(int64_t offset, void* buffer, size_t length) {
    return m_cached ? CacheRead(offset, buffer, length) : VeltoFile::Read(offset, buffer, length);
}

bool CachedFile::CacheRead(int64_t offset, void* buffer, size_t length) const {
    if (offset < 0 || static_cast<size_t>(offset) + length > m_cache.size()) {
        return false;
    }
    memcpy(buffer, m_cache.data() + offset, length);
    return true;
}

bool CachedFile::SyncCache() {
    if (!m_cached) {
        return true;
    }
    bool all = true;
    for (size_t block = 0; block < m_flags.size(); ++block) {
        if (m_flags[block] == 0) {
            continue;
        }
        const size_t start = block * kBlock;
        const size_t length = std::min(kBlock, m_cache.size() - start);
        if (VeltoFile::Write(static_cast<int64_t>(start), m_cache.data() + start, length)) {
            m_flags[block] = 0;
            VT_DBG(StorageLog(), "Sync block[%lu]\n", static_cast<unsigned long>(block));
        } else {
            all = false;
        }
    }
    return all;
}
