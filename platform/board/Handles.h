#pragma once

/// Owning wrappers of the board's C handles: each releases what it holds when it goes.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace board {

/// One descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        Reset(other.Release());
        return *this;
    }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    [[nodiscard]] int Release() { return std::exchange(m_fd, -1); }
    void Reset(int fd = -1) {
        if (m_fd >= 0 && m_fd != fd) {
            close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

/// A shared, writable mapping of a whole descriptor of `size` bytes.
class Mapping {
public:
    Mapping() = default;
    Mapping(int fd, size_t size) : m_size(size) {
        // The board's memory is there from its start, as a chip's is: mapped whole, never faulted in page by
        // page while a client draws.
        void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
        m_base = base == MAP_FAILED ? nullptr : static_cast<uint8_t*>(base);
    }
    ~Mapping() {
        if (m_base != nullptr) {
            munmap(m_base, m_size);
        }
    }
    Mapping(Mapping&& other) noexcept
        : m_base(std::exchange(other.m_base, nullptr)), m_size(std::exchange(other.m_size, 0)) {}
    Mapping& operator=(Mapping&& other) noexcept {
        std::swap(m_base, other.m_base);
        std::swap(m_size, other.m_size);
        return *this;
    }

    uint8_t* get() const { return m_base; }
    bool valid() const { return m_base != nullptr; }

private:
    uint8_t* m_base = nullptr;
    size_t m_size = 0;
};

}  // namespace board
