#include "cache/MemoryFile.h"

#include "base/Log.h"

VELTO_LOG_MODULE("cache");

MemoryFile::MemoryFile(uint32_t size) : m_blockSize(size) {
    VT_ASSERT(size > 0);
}

MemoryFile::~MemoryFile() {
    Clear();
}

bool MemoryFile::AddBlock() {
    m_blks.push_back(std::make_unique<MemoryBlock>(m_blockSize));
    return true;
}

uint32_t MemoryFile::WriteBlock(const void* buffer, uint32_t length) {
    return m_blks.empty() ? 0 : m_blks.back()->Write(buffer, length);
}

uint32_t MemoryFile::WriteOnce(const void* buffer, uint32_t length) {
    uint32_t n = WriteBlock(buffer, length);
    if (n == 0) {
        AddBlock();
        n = WriteBlock(buffer, length);
    }
    return n;
}

bool MemoryFile::Write(const void* buff, uint32_t size) {
    VT_ASSERT(buff && (size > 0));
    const auto* bytes = static_cast<const char*>(buff);
    while (size > 0) {
        const uint32_t n = WriteOnce(bytes, size);
        if (n == 0) {
            VLOG_ERR("Out of memory\n");
            return false;
        }
        bytes += n;
        size -= n;
    }
    return true;
}

uint32_t MemoryFile::PRead(uint64_t offset, void* buffer, uint32_t length) const {
    auto it = m_blks.begin();
    while (it != m_blks.end() && offset >= m_blockSize) {
        offset -= m_blockSize;
        ++it;
    }
    auto* out = static_cast<char*>(buffer);
    uint32_t copied = 0;
    for (; it != m_blks.end() && copied < length; ++it) {
        const uint32_t n = (*it)->PRead(static_cast<uint32_t>(offset), out + copied, length - copied);
        offset = 0;
        if (n == 0) {
            VT_ASSERT(std::next(it) == m_blks.end());
            break;
        }
        copied += n;
    }
    return copied;
}

void MemoryFile::Clear() {
    for (const auto& b : m_blks) {
        VT_ASSERT(b);
    }
    m_blks.clear();
}
