#pragma once

#include <cstdint>
#include <vector>

/// One fixed block of a `MemoryFile`, filled from its start.
class MemoryBlock {
public:
    explicit MemoryBlock(uint32_t size);

    uint32_t DataSize() const { return m_size; }
    uint32_t FreeSize() const { return Size() - m_size; }
    uint32_t Size() const { return static_cast<uint32_t>(m_block.size()); }
    const char* Data() const { return m_block.data(); }
    char* FreePtr() { return m_block.data() + m_size; }
    void Reset() { m_size = 0; }
    /// Copies from `offset` within the filled bytes; 0 past them.
    uint32_t PRead(uint32_t offset, void* buffer, uint32_t length) const;
    /// Appends what fits; 0 when full.
    uint32_t Write(const void* buffer, uint32_t length);

private:
    uint32_t m_size = 0;  // fill level
    std::vector<char> m_block;
};
