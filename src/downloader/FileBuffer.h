#pragma once

#include <cstdint>
#include <vector>

/// A fixed ring of bytes that holds a sliding window of a byte stream, addressed by stream offsets.
///
/// Bytes already read stay until newer data overwrites them, so a reader can step back inside the window.
/// No lock: the owner serialises every call. For one writer and one reader that copy without the owner's
/// lock, reading and writing also come in steps: only the steps that move an index need the lock.
class FileBuffer {
public:
    explicit FileBuffer(uint32_t size);
    virtual ~FileBuffer();
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    /// Offsets stay below this, so that an index plus a length never overflows.
    static constexpr int64_t kMaxOffset = int64_t{1} << 62;

    /// An empty window that starts at `offset`; false, with nothing changed, for an offset outside
    /// [0, `kMaxOffset`].
    [[nodiscard]] bool Reset(int64_t offset);

    int64_t BuffIndex() const { return m_buffIndex; }
    int64_t ReadIndex() const { return m_readIndex; }
    int64_t WriteIndex() const { return m_writeIndex; }
    uint32_t Capacity() const { return static_cast<uint32_t>(m_storage.size()); }

    /// Unread bytes.
    uint32_t DataSize() const;
    /// Bytes held, read or not.
    uint32_t BuffSize() const;
    /// Room for new data; bytes already read count as free.
    uint32_t FreeSize() const;

    /// Moves the read index to `offset` clamped into the window; answers the new read index.
    int64_t DiscardTo(int64_t offset);
    /// Moves the read index to `offset` when the window holds it.
    bool SeekBuffer(int64_t offset);

    uint32_t PeekData(void* dest, uint32_t length) { return DoCopyData(dest, length, false); }
    uint32_t ReadData(void* dest, uint32_t length) { return DoCopyData(dest, length, true); }
    uint32_t SkipData(uint32_t length) { return DoCopyData(nullptr, length, true); }
    /// Writes what fits.
    uint32_t WriteData(const void* source, uint32_t length) { return DoWriteData(source, length, false); }
    /// Writes all of `length` or nothing.
    uint32_t WriteBlock(const void* source, uint32_t length) { return DoWriteData(source, length, true); }

    /// Lets go of the held bytes that all of `length` new ones would overwrite; 0 when they don't fit.
    /// The writer then stores them at the write index and commits them, and nothing else writes meanwhile.
    uint32_t ReserveBlock(uint32_t length);
    /// Copies into the slots of stream offsets from `offset` on; reads and moves no index.
    void StoreAt(int64_t offset, const void* source, uint32_t length);
    /// Makes `length` stored bytes readable.
    void CommitWrite(uint32_t length);
    /// Copies from the slots of stream offsets from `offset` on, which the caller knows to hold unread
    /// bytes; moves no index.
    void LoadAt(int64_t offset, void* dest, uint32_t length) const;

private:
    bool Validate() const;
    uint32_t DoCopyData(void* dest, uint32_t length, bool consume);
    uint32_t DoWriteData(const void* source, uint32_t length, bool whole);
    uint32_t Reserve(uint32_t length, bool whole);
    uint32_t Position(int64_t offset) const { return static_cast<uint32_t>(offset % Size()); }
    int64_t Size() const { return static_cast<int64_t>(m_storage.size()); }

    int64_t m_readIndex = 0;   // stream offset of the next byte to read
    int64_t m_writeIndex = 0;  // one past the last byte written
    int64_t m_buffIndex = 0;   // the oldest byte still held
    std::vector<char> m_storage;
};
