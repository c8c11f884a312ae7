#pragma once

/// DirectFB for the display folder: its header, and the owning handle of any of its interfaces.

#include <directfb.h>

#include <utility>

/// Owns one reference to a DirectFB interface (`IDirectFBSurface`, `IDirectFBWindow`, ...) and releases it.
template <typename T>
class DFBHandle {
public:
    DFBHandle() = default;
    explicit DFBHandle(T* iface) : m_iface(iface) {}
    ~DFBHandle() { Reset(); }
    DFBHandle(DFBHandle&& other) noexcept : m_iface(std::exchange(other.m_iface, nullptr)) {}
    DFBHandle& operator=(DFBHandle&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other.m_iface, nullptr));
        }
        return *this;
    }
    DFBHandle(const DFBHandle&) = delete;
    DFBHandle& operator=(const DFBHandle&) = delete;

    T* get() const { return m_iface; }
    T* operator->() const { return m_iface; }
    explicit operator bool() const { return m_iface != nullptr; }
    /// Gives the reference up to the caller.
    T* release() { return std::exchange(m_iface, nullptr); }
    void Reset(T* iface = nullptr) {
        if (m_iface != nullptr) {
            m_iface->Release(m_iface);
        }
        m_iface = iface;
    }
    /// For DirectFB's out parameters; releases what was held.
    T** Out() {
        Reset();
        return &m_iface;
    }

private:
    T* m_iface = nullptr;
};
