#pragma once

/// A file of a fixed number of fixed-size blocks, held in memory.

#include "browser/CachedFile.h"

class VirtualDiskBase {
public:
    VirtualDiskBase(const std::string& path, int32_t blockSize, int32_t blockCount);
    virtual ~VirtualDiskBase() = default;

    /// Opens or creates the file and brings it to its size, cutting or extending it with zeros.
    virtual bool Open();
    /// Writes what changed and flushes; false when that failed.
    virtual bool Sync();
    virtual void Close();
    virtual bool Read(int64_t offset, void* buffer, size_t length);
    virtual bool Write(int64_t offset, const void* data, size_t length);
    virtual bool ReadBlock(int32_t index, void* buffer);
    virtual bool WriteBlock(int32_t index, const void* data);

    bool IsOpen() const { return m_file.IsOpen(); }

private:
    int32_t m_blockSize;
    int32_t m_blockCount;
    CachedFile m_file;
};
