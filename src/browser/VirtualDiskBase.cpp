#include "browser/VirtualDiskBase.h"

VirtualDiskBase::VirtualDiskBase(const std::string& path, int32_t blockSize, int32_t blockCount)
    : m_blockSize(blockSize), m_blockCount(blockCount), m_file(path) {}

bool VirtualDiskBase::Open() {
    const int64_t length = static_cast<int64_t>(m_blockSize) * m_blockCount;
    if (length == 0 || !m_file.Open()) {
        return false;
    }
    if (m_file.GetSize() != length && !m_file.Truncate(length)) {
        m_file.Close();
        return false;
    }
    m_file.LoadCache();
    return true;
}

bool VirtualDiskBase::Sync() {
    return m_file.IsOpen() && m_file.Sync();
}

void VirtualDiskBase::Close() {
    m_file.Close();
}

bool VirtualDiskBase::Read(int64_t offset, void* buffer, size_t length) {
    return m_file.IsOpen() && m_file.Read(offset, buffer, length);
}

bool VirtualDiskBase::Write(int64_t offset, const void* data, size_t length) {
    return m_file.IsOpen() && m_file.Write(offset, data, length);
}

bool VirtualDiskBase::ReadBlock(int32_t index, void* buffer) {
    return index >= 0 && index < m_blockCount &&
           Read(static_cast<int64_t>(index) * m_blockSize, buffer, static_cast<size_t>(m_blockSize));
}

bool VirtualDiskBase::WriteBlock(int32_t index, const void* data) {
    return index >= 0 && index < m_blockCount &&
           Write(static_cast<int64_t>(index) * m_blockSize, data, static_cast<size_t>(m_blockSize));
}
