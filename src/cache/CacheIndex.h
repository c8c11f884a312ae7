#pragma once

/// The index file of a cache entry: the URL, then one line with the length and a digest of the head and
/// of the body. Written last, after head and body are on the disk, so that a start after a power cut or a
/// kill can tell a complete entry from one whose files were cut short, emptied or damaged.
///
/// Layout, in bytes: the URL (never holding a line break), "\n", then
/// "<head length> <body length> <head digest> <body digest>\n" in decimal and 16 lower-case hex digits.

#include <cstddef>
#include <cstdint>
#include <string>

/// FNV-1a over a file's bytes, fed chunk by chunk as they are written: not a defence against a forger,
/// only against what a disk, a cut or another program leaves.
class CacheDigest {
public:
    void Add(const void* data, size_t length);
    uint64_t Value() const { return m_value; }

private:
    uint64_t m_value = 14695981039346656037ull;
};

struct CacheIndex {
    std::string url;
    uint64_t headLength = 0;
    uint64_t bodyLength = 0;
    uint64_t headDigest = 0;
    uint64_t bodyDigest = 0;

    std::string Encode() const;
    /// False for an index without its line of lengths (cut short, or written before entries carried
    /// one), or with anything else malformed; `index` is then unchanged.
    static bool Decode(const std::string& text, CacheIndex& index);
};
