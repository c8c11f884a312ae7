#include "downloader/FileBuffer.h"

#include <algorithm>
#include <cstring>

#include "base/Log.h"

VELTO_LOG_MODULE("filebuf");

FileBuffer::FileBuffer(uint32_t size) {
    VT_ASSERT(size > 0);
    m_storage.resize(size);
    VLOG_OUT("%s(%p)\n", "FileBuffer", static_cast<void*>(this));
}

FileBuffer::~FileBuffer() {
    VLOG_OUT("%s(%p)\n", "~FileBuffer", static_cast<void*>(this));
}

void FileBuffer::Reset(int64_t offset) {
    m_readIndex = offset;
    m_writeIndex = offset;
    m_buffIndex = offset;
}

bool FileBuffer::Validate() const {
    return m_buffIndex <= m_readIndex && m_readIndex <= m_writeIndex && m_writeIndex - m_readIndex <= Size();
}

uint32_t FileBuffer::DataSize() const {
    VT_ASSERT(Validate());
    return static_cast<uint32_t>(m_writeIndex - m_readIndex);
}

uint32_t FileBuffer::BuffSize() const {
    VT_ASSERT(Validate());
    return static_cast<uint32_t>(m_writeIndex - m_buffIndex);
}

uint32_t FileBuffer::FreeSize() const {
    VT_ASSERT(Validate());
    return static_cast<uint32_t>(m_readIndex + Size() - m_writeIndex);
}

int64_t FileBuffer::DiscardTo(int64_t offset) {
    m_readIndex = std::clamp(offset, m_buffIndex, m_writeIndex);
    return m_readIndex;
}

bool FileBuffer::SeekBuffer(int64_t offset) {
    if (offset < m_buffIndex || offset > m_writeIndex) {
        return false;
    }
    m_readIndex = offset;
    return true;
}

uint32_t FileBuffer::DoCopyData(void* dest, uint32_t length, bool consume) {
    VT_ASSERT(Validate());
    if (length == 0) {
        return 0;
    }
    const int64_t end = std::min(m_readIndex + static_cast<int64_t>(length), m_writeIndex);
    const auto size = static_cast<uint32_t>(end - m_readIndex);
    if (size > 0) {
        if (dest == nullptr) {
            VLOG_WRN("Invalid dest buffer\n");
        } else {
            const uint32_t obeg = Position(m_readIndex);
            const uint32_t oend = Position(end);
            auto* out = static_cast<char*>(dest);
            if (obeg < oend) {
                VT_ASSERT(size == (oend - obeg));
                memcpy(out, m_storage.data() + obeg, size);
            } else {
                VT_ASSERT(size == (m_storage.size() + oend - obeg));
                const uint32_t first = Capacity() - obeg;
                memcpy(out, m_storage.data() + obeg, first);
                memcpy(out + first, m_storage.data(), oend);
            }
        }
    }
    if (consume) {
        m_readIndex = end;
    }
    return size;
}

uint32_t FileBuffer::DoWriteData(const void* source, uint32_t length, bool whole) {
    VT_ASSERT(Validate());
    int64_t end = m_writeIndex + static_cast<int64_t>(length);
    const int64_t limit = m_readIndex + Size();
    if (end > limit) {
        if (whole) {
            return 0;
        }
        end = limit;
    }
    const auto size = static_cast<uint32_t>(end - m_writeIndex);
    if (size == 0) {
        return 0;
    }
    if (source == nullptr) {
        VLOG_WRN("Invalid source buffer\n");
    } else {
        const uint32_t obeg = Position(m_writeIndex);
        const uint32_t oend = Position(end);
        const auto* in = static_cast<const char*>(source);
        if (obeg < oend) {
            VT_ASSERT(size == (oend - obeg));
            memcpy(m_storage.data() + obeg, in, size);
        } else {
            VT_ASSERT(size == (m_storage.size() + oend - obeg));
            const uint32_t first = Capacity() - obeg;
            memcpy(m_storage.data() + obeg, in, first);
            memcpy(m_storage.data(), in + first, oend);
        }
    }
    m_writeIndex = end;
    if (m_writeIndex - m_buffIndex > Size()) {
        m_buffIndex = m_writeIndex - Size();
    }
    return size;
}
