#pragma once

/// A file used through positioned reads and writes. Main loop thread.

#include <cstddef>
#include <cstdint>
#include <string>

class VeltoFile {
public:
    explicit VeltoFile(std::string path);
    virtual ~VeltoFile();
    VeltoFile(const VeltoFile&) = delete;
    VeltoFile& operator=(const VeltoFile&) = delete;

    /// Read and write, created with mode 0664 when missing.
    virtual bool Open();
    /// Flushes the file's data to the disk; false when that failed.
    virtual bool Sync();
    virtual void Close();
    virtual bool LoadCache() { return false; }
    virtual bool Truncate(int64_t length);
    /// All of `length` bytes, or false.
    virtual bool Write(int64_t offset, const void* data, size_t length);
    virtual bool Read(int64_t offset, void* buffer, size_t length);
    /// 0 when closed or unknown.
    virtual int64_t GetSize();

    bool IsOpen() const { return m_fd >= 0; }
    const std::string& GetPath() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};
