#pragma once

/// Owning wrappers of the descriptors and directory streams that the system holds.

#include <dirent.h>
#include <unistd.h>

#include <memory>

/// Owns one file descriptor (a file, a pipe, a socket); -1 holds none.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_fd; }
    bool IsValid() const { return m_fd >= 0; }
    /// Gives the descriptor up without closing it.
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    /// Closes the held descriptor, if any, and holds `fd`. False when the close failed: for a file just
    /// written, what was written may not have reached the disk.
    bool Reset(int fd = -1) {
        const bool closed = m_fd < 0 || close(m_fd) == 0;
        m_fd = fd;
        return closed;
    }

private:
    int m_fd = -1;
};

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;
