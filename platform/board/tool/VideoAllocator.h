#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace board {

/// First-fit allocation of the board's video memory, each block held by one owner (a connection), so
/// that an owner's blocks can go back all at once.
class VideoAllocator {
public:
    VideoAllocator(uint64_t size, uint32_t alignment) : m_size(size), m_alignment(alignment) {}

    /// The offset of a new block of at least `bytes`, or nothing when no free range is large enough.
    std::optional<uint64_t> Allocate(uint64_t bytes, int owner);
    /// False when `offset` starts no block of `owner`.
    bool Release(uint64_t offset, int owner);
    void ReleaseAll(int owner);

private:
    struct Block {
        uint64_t size;
        int owner;
    };

    uint64_t m_size;
    uint32_t m_alignment;
    std::map<uint64_t, Block> m_blocks;  // by offset
};

}  // namespace board
