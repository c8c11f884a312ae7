#pragma once

/// Named messages and tasks: the unit of work that queues, runners and the main loop run.
///
/// Whoever queues a message owns it until it has run; the queue deletes it afterwards, or unrun when the
/// queue goes away.

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/WeakPtr.h"

class VeltoMsg {
public:
    /// `name` is a string literal: kept, not copied. Logs print it.
    explicit VeltoMsg(const char* name) : m_name(name) {}
    virtual ~VeltoMsg() = default;
    VeltoMsg(const VeltoMsg&) = delete;
    VeltoMsg& operator=(const VeltoMsg&) = delete;

    virtual void Run() = 0;
    const char* GetName() const { return m_name; }

private:
    const char* m_name;
};

/// A message holding a bound call: a plain function or callable with its arguments, or a member function
/// with its object and arguments. Arguments are copied when the task is built.
///
/// Bound to a `WeakPtr<T>` in place of the object, the task does nothing once the object is gone:
///     new VeltoTask("render", &Screen::Render, m_weak.GetWeakPtr(), region)
class VeltoTask : public VeltoMsg {
public:
    template <typename F, typename... Args>
    VeltoTask(const char* name, F&& call, Args&&... args)
        : VeltoMsg(name), m_call(Bind(std::forward<F>(call), std::forward<Args>(args)...)) {}

    void Run() override {
        if (m_call) {
            m_call();
        }
    }

private:
    template <typename F>
    static std::function<void()> Bind(F&& call) {
        return std::function<void()>(std::forward<F>(call));
    }

    template <typename F, typename First, typename... Rest>
    static std::function<void()> Bind(F&& call, First&& first, Rest&&... rest) {
        if constexpr (IsWeakPtr<std::decay_t<First>>::value) {
            return [call = std::forward<F>(call), target = std::forward<First>(first),
                    args = std::make_tuple(std::forward<Rest>(rest)...)]() mutable {
                if (auto* object = target.get()) {
                    std::apply([&](auto&... bound) { std::invoke(call, object, bound...); }, args);
                }
            };
        } else {
            return
                [call = std::forward<F>(call),
                 args = std::make_tuple(std::forward<First>(first), std::forward<Rest>(rest)...)]() mutable {
                    std::apply([&](auto&... bound) { std::invoke(call, bound...); }, args);
                };
        }
    }

    std::function<void()> m_call;
};
