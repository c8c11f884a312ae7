#include "browser/VeltoFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/FileUtils.h"
#include "browser/StorageLog.h"

VeltoFile::VeltoFile(std::string path) : m_path(std::move(path)) {
    VT_DBG(StorageLog(), "VeltoFile::%s(%s)\n", "VeltoFile", m_path.c_str());
}

VeltoFile::~VeltoFile() {
    VT_DBG(StorageLog(), "VeltoFile::%s(%s)\n", "~VeltoFile", m_path.c_str());
    VeltoFile::Close();
    VT_DBG(StorageLog(), "VeltoFile::%s(%s) --> OK\n", "~VeltoFile", m_path.c_str());
}

bool VeltoFile::Open() {
    VT_DEBUG_ASSERT(StorageLog(), m_fd == -1);
    VT_DBG(StorageLog(), "VeltoFile::%s(%s)\n", "Open", m_path.c_str());
    // A link in the file's place would have the records written into whatever it points at, and a pipe
    // would hold the open up: only our own regular file is taken.
    FileGuard guard;
    guard.followLinks = false;
    guard.ownedBySelf = true;
    m_fd = OpenGuardedFileToUpdate(m_path, guard, 0664).Release();
    if (m_fd < 0) {
        VT_ERR(StorageLog(), "VeltoFile::cannot open %s\n", m_path.c_str());
    }
    return m_fd >= 0;
}

bool VeltoFile::Sync() {
    return m_fd >= 0 && fdatasync(m_fd) == 0;
}

void VeltoFile::Close() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

bool VeltoFile::Truncate(int64_t length) {
    return m_fd >= 0 && ftruncate(m_fd, length) == 0;
}

bool VeltoFile::Write(int64_t offset, const void* data, size_t length) {
    return m_fd >= 0 && pwrite(m_fd, data, length, offset) == static_cast<ssize_t>(length);
}

bool VeltoFile::Read(int64_t offset, void* buffer, size_t length) {
    return m_fd >= 0 && pread(m_fd, buffer, length, offset) == static_cast<ssize_t>(length);
}

int64_t VeltoFile::GetSize() {
    FileFacts info;
    if (m_fd < 0 || !GetFdFacts(m_fd, info)) {
        return 0;
    }
    return info.size;
}
