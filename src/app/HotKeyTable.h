#pragma once

/// Handlers by key code, each run as a copy outside the lock, so that a handler may replace or clear entries
/// of its own table, its own too, while it runs.

#include <functional>
#include <map>
#include <memory>

#include "base/Lock.h"

template <typename Handler>
class HotKeyTable {
public:
    HotKeyTable() = default;
    ~HotKeyTable() { Clear(); }
    HotKeyTable(const HotKeyTable&) = delete;
    HotKeyTable& operator=(const HotKeyTable&) = delete;

    /// Replaces the handler of `key`.
    void Register(int key, const Handler& handler) {
        auto copy = std::make_unique<Handler>(handler);
        VT_AutoLock lock(m_lock);
        m_handlers[key] = std::move(copy);
    }
    /// Runs the handler of `key`, if any, with the caller's arguments; true when one ran.
    template <typename... Args>
    bool Invoke(int key, Args&&... args) {
        Handler copy;
        {
            VT_AutoLock lock(m_lock);
            auto it = m_handlers.find(key);
            if (it == m_handlers.end() || !it->second) {
                return false;
            }
            copy = *it->second;
        }
        if (copy) {
            copy(std::forward<Args>(args)...);
        }
        return true;
    }
    /// A handler of `key`, or null. With `erase` the entry leaves the table and its own handler is the
    /// answer; without, the answer is a copy and the table keeps its own, since a pointer into the table
    /// would die with the entry when another caller replaced it.
    std::unique_ptr<Handler> Take(int key, bool erase) {
        VT_AutoLock lock(m_lock);
        auto it = m_handlers.find(key);
        if (it == m_handlers.end() || !it->second) {
            return nullptr;
        }
        if (erase) {
            std::unique_ptr<Handler> handler = std::move(it->second);
            m_handlers.erase(it);
            return handler;
        }
        return std::make_unique<Handler>(*it->second);
    }
    bool Has(int key) {
        VT_AutoLock lock(m_lock);
        auto it = m_handlers.find(key);
        return it != m_handlers.end() && it->second && *it->second;
    }
    /// Removes every handler; the keys stay, as absent ones.
    void Clear() {
        VT_AutoLock lock(m_lock);
        for (auto& entry : m_handlers) {
            entry.second.reset();
        }
    }

private:
    VT_Mutex m_lock;  // guards the map
    std::map<int, std::unique_ptr<Handler>> m_handlers;
};

/// A hot key of an application: sets the flag when it consumed the key.
using KeyHandler = std::function<void(bool& handled)>;
