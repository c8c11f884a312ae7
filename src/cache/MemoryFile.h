#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "cache/MemoryBlock.h"

/// Bytes in memory as a list of fixed-size blocks, filled in order.
class MemoryFile {
public:
    explicit MemoryFile(uint32_t blockSize);
    ~MemoryFile();

    bool AddBlock();
    /// Stores all of `length`, adding blocks as needed.
    bool Write(const void* buffer, uint32_t length);
    uint32_t PRead(uint64_t offset, void* buffer, uint32_t length) const;
    void Clear();
    size_t BlockCount() const { return m_blks.size(); }

private:
    uint32_t WriteBlock(const void* buffer, uint32_t length);
    uint32_t WriteOnce(const void* buffer, uint32_t length);

    const uint32_t m_blockSize;
    std::list<std::unique_ptr<MemoryBlock>> m_blks;
};
