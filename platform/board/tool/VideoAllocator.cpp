#include "VideoAllocator.h"

namespace board {

std::optional<uint64_t> VideoAllocator::Allocate(uint64_t bytes, int owner) {
    if (bytes == 0) {
        return std::nullopt;
    }
    const uint64_t size = (bytes + m_alignment - 1) / m_alignment * m_alignment;
    uint64_t start = 0;
    for (const auto& [offset, block] : m_blocks) {
        if (offset - start >= size) {
            break;
        }
        start = offset + block.size;
    }
    if (start + size > m_size) {
        return std::nullopt;
    }
    m_blocks.emplace(start, Block{size, owner});
    return start;
}

bool VideoAllocator::Release(uint64_t offset, int owner) {
    auto it = m_blocks.find(offset);
    if (it == m_blocks.end() || it->second.owner != owner) {
        return false;
    }
    m_blocks.erase(it);
    return true;
}

void VideoAllocator::ReleaseAll(int owner) {
    for (auto it = m_blocks.begin(); it != m_blocks.end();) {
        it = it->second.owner == owner ? m_blocks.erase(it) : std::next(it);
    }
}

}  // namespace board
