#pragma once

/// A file held whole in memory and written back in 512-byte blocks. A block whose write failed stays dirty
/// and is written again at the next sync.

#include <memory>
#include <vector>

#include "browser/VeltoFile.h"

class CachedFile : public VeltoFile {
public:
    static constexpr size_t kBlock = 512;

    using VeltoFile::VeltoFile;
    ~CachedFile() override = default;

    /// Writes the dirty blocks, then flushes; false when a block or the flush failed.
    bool Sync() override;
    void Close() override;
    bool LoadCache() override;
    bool Truncate(int64_t length) override;
    bool Write(int64_t offset, const void* data, size_t length) override;
    bool Read(int64_t offset, void* buffer, size_t length) override;

    /// Writes the dirty blocks; false when one of them failed.
    bool SyncCache();

private:
    /// Buffers for the file's bytes and its blocks' dirty flags, all clear.
    bool AllocCache();
    void FreeCache();
    /// Within the cached bytes only.
    bool CacheWrite(int64_t offset, const void* data, size_t length);
    bool CacheRead(int64_t offset, void* buffer, size_t length) const;

    bool m_cached = false;
    std::vector<uint8_t> m_cache;
    std::vector<uint8_t> m_flags;  // one dirty flag a block
};
