#pragma once

/// The one mechanism that keeps a posted task from running on an object that is gone.
///
/// An object that posts tasks referring to itself owns a `WeakPtrFactory<T>` as its last member, so that it
/// is the first to go when the object is destroyed, and binds its tasks to `GetWeakPtr()` instead of `this`
/// (see `VeltoTask`). A task whose target has been destroyed is dropped unrun.
///
/// A weak pointer is checked and its target used on the thread that destroys the target: objects of the
/// main loop bind tasks for the main loop, a runner's objects tasks for that runner.

#include <atomic>
#include <memory>

namespace weak_detail {
struct Flag {
    std::atomic<bool> alive{true};
};
}  // namespace weak_detail

template <typename T>
class WeakPtr {
public:
    WeakPtr() = default;

    /// The target, or null once it has been destroyed.
    T* get() const { return m_flag && m_flag->alive.load(std::memory_order_acquire) ? m_target : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }

private:
    template <typename U>
    friend class WeakPtrFactory;
    WeakPtr(T* target, std::shared_ptr<const weak_detail::Flag> flag)
        : m_target(target), m_flag(std::move(flag)) {}

    T* m_target = nullptr;
    std::shared_ptr<const weak_detail::Flag> m_flag;
};

template <typename T>
class WeakPtrFactory {
public:
    explicit WeakPtrFactory(T* target) : m_target(target) {}
    ~WeakPtrFactory() { InvalidateWeakPtrs(); }
    WeakPtrFactory(const WeakPtrFactory&) = delete;
    WeakPtrFactory& operator=(const WeakPtrFactory&) = delete;

    WeakPtr<T> GetWeakPtr() { return WeakPtr<T>(m_target, m_flag); }

    /// Drops every task bound so far; later weak pointers are valid again.
    void InvalidateWeakPtrs() {
        m_flag->alive.store(false, std::memory_order_release);
        m_flag = std::make_shared<weak_detail::Flag>();
    }

private:
    T* m_target;
    std::shared_ptr<weak_detail::Flag> m_flag = std::make_shared<weak_detail::Flag>();
};

template <typename T>
struct IsWeakPtr : std::false_type {};
template <typename T>
struct IsWeakPtr<WeakPtr<T>> : std::true_type {};
