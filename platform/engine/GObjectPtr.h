#pragma once

#include <glib-object.h>

#include <utility>

/// Owns one reference to a GObject.
template <typename T>
class GObjectPtr {
public:
    GObjectPtr() = default;
    /// Takes over a reference that the caller owns.
    explicit GObjectPtr(T* object) : m_object(object) {}
    ~GObjectPtr() { reset(); }
    GObjectPtr(GObjectPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr&& other) noexcept {
        if (this != &other) {
            reset();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;

    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    void reset(T* object = nullptr) {
        if (m_object != nullptr) {
            g_object_unref(m_object);
        }
        m_object = object;
    }

private:
    T* m_object = nullptr;
};
