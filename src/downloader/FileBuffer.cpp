#include "downloader/FileBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/Log.h"

VELTO_LOG_MODULE("filebuf");

namespace {

// The ring's bytes are read once, by another thread, after the writer has moved on: stores that bypass
// the writer's cache spare it reading in every line it overwrites, which costs a fast transfer as much as
// the copy itself.
void CopyPastCache(char* dest, const char* source, uint32_t length) {
#if defined(__SSE2__)
    constexpr uint32_t kLine = 64;
    if (length >= 4 * kLine) {
        const auto lead = static_cast<uint32_t>(-reinterpret_cast<uintptr_t>(dest) & (kLine - 1));
        memcpy(dest, source, lead);
        dest += lead;
        source += lead;
        length -= lead;
        for (; length >= kLine; length -= kLine, dest += kLine, source += kLine) {
            for (uint32_t part = 0; part < kLine; part += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + part));
                _mm_stream_si128(reinterpret_cast<__m128i*>(dest + part), bytes);
            }
        }
        // Streaming stores are weakly ordered: they must be visible before the index that publishes them.
        _mm_sfence();
    }
#endif
    memcpy(dest, source, length);
}

// Copies the ring's bytes out to a reader. glibc moves large blocks with `rep movsb`, which some x86 cores
// run ten times slower when the destination lies less than a cache line past the source modulo a page.
// A reader's buffer stays where it is while the read index moves on by whole buffers, so one transfer can
// keep that distance for all its reads: such a copy takes vector moves instead.
void CopyOut(char* dest, const char* source, uint32_t length) {
#if defined(__SSE2__)
    constexpr uint32_t kLine = 64;
    constexpr uintptr_t kPage = 4096;
    const uintptr_t distance =
        (reinterpret_cast<uintptr_t>(dest) - reinterpret_cast<uintptr_t>(source)) & (kPage - 1);
    if (length >= 4 * kLine && distance != 0 && distance < kLine) {
        for (; length >= kLine; length -= kLine, dest += kLine, source += kLine) {
            for (uint32_t part = 0; part < kLine; part += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + part));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + part), bytes);
            }
        }
    }
#endif
    memcpy(dest, source, length);
}

}  // namespace

FileBuffer::FileBuffer(uint32_t size) {
    VT_ASSERT(size > 0);
    m_storage.resize(size);
    VLOG_OUT("%s(%p)\n", "FileBuffer", static_cast<void*>(this));
}

FileBuffer::~FileBuffer() {
    VLOG_OUT("%s(%p)\n", "~FileBuffer", static_cast<void*>(this));
}

bool FileBuffer::Reset(int64_t offset) {
    if (offset < 0 || offset > kMaxOffset) {
        VLOG_ERR("No stream offset: %lld\n", static_cast<long long>(offset));
        return false;
    }
    m_readIndex = offset;
    m_writeIndex = offset;
    m_buffIndex = offset;
    return true;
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

void FileBuffer::LoadAt(int64_t offset, void* dest, uint32_t length) const {
    VT_ASSERT(length <= Capacity());
    if (length == 0) {
        return;
    }
    const uint32_t begin = Position(offset);
    const uint32_t first = std::min(length, Capacity() - begin);
    auto* out = static_cast<char*>(dest);
    CopyOut(out, m_storage.data() + begin, first);
    CopyOut(out + first, m_storage.data(), length - first);
}

uint32_t FileBuffer::DoCopyData(void* dest, uint32_t length, bool consume) {
    const auto size = std::min(length, DataSize());
    if (dest != nullptr) {
        LoadAt(m_readIndex, dest, size);
    }
    if (consume) {
        m_readIndex += size;
    }
    return size;
}

uint32_t FileBuffer::Reserve(uint32_t length, bool whole) {
    VT_ASSERT(Validate());
    const int64_t room = m_readIndex + Size() - m_writeIndex;
    if (static_cast<int64_t>(length) > room && whole) {
        return 0;
    }
    const auto size = static_cast<uint32_t>(std::min(static_cast<int64_t>(length), room));
    // The new bytes take the slots of the oldest held ones, which can no longer be sought back to.
    m_buffIndex = std::max(m_buffIndex, m_writeIndex + size - Size());
    return size;
}

uint32_t FileBuffer::ReserveBlock(uint32_t length) {
    return Reserve(length, true);
}

void FileBuffer::StoreAt(int64_t offset, const void* source, uint32_t length) {
    VT_ASSERT(length <= Capacity());
    if (length == 0) {
        return;
    }
    if (source == nullptr) {
        VLOG_WRN("Invalid source buffer\n");
        return;
    }
    const uint32_t begin = Position(offset);
    const uint32_t first = std::min(length, Capacity() - begin);
    const auto* in = static_cast<const char*>(source);
    CopyPastCache(m_storage.data() + begin, in, first);
    CopyPastCache(m_storage.data(), in + first, length - first);
}

void FileBuffer::CommitWrite(uint32_t length) {
    m_writeIndex += length;
    VT_ASSERT(Validate());
}

uint32_t FileBuffer::DoWriteData(const void* source, uint32_t length, bool whole) {
    const uint32_t size = Reserve(length, whole);
    StoreAt(m_writeIndex, source, size);
    CommitWrite(size);
    return size;
}
