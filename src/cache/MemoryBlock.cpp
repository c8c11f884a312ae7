#include "cache/MemoryBlock.h"

#include <algorithm>
#include <cstring>

#include "base/Log.h"

VELTO_LOG_MODULE("cache");

MemoryBlock::MemoryBlock(uint32_t size) {
    VT_ASSERT(size > 0);
    m_block.resize(size);
}

uint32_t MemoryBlock::PRead(uint32_t offset, void* buffer, uint32_t length) const {
    if (offset >= m_size) {
        return 0;
    }
    const uint32_t n = std::min(length, m_size - offset);
    memcpy(buffer, m_block.data() + offset, n);
    return n;
}

uint32_t MemoryBlock::Write(const void* buff, uint32_t size) {
    VT_ASSERT(buff && (size > 0));
    const uint32_t n = std::min(size, FreeSize());
    memcpy(FreePtr(), buff, n);
    m_size += n;
    return n;
}
