#pragma once

/// The locking primitives of the whole system: thin skins over the standard library.
///
/// Mutexes are not recursive: taking one twice on a thread blocks for ever, so each shared object has its
/// own and they are taken one at a time. Every time is measured on the monotonic clock, so a change of the
/// wall clock disturbs no wait.

#include <condition_variable>
#include <ctime>
#include <mutex>

class VT_Mutex {
public:
    VT_Mutex() = default;
    virtual ~VT_Mutex() = default;
    VT_Mutex(const VT_Mutex&) = delete;
    VT_Mutex& operator=(const VT_Mutex&) = delete;

    std::mutex& GetMutex() { return m_mutex; }

private:
    std::mutex m_mutex;
};

/// The only way the system takes a `VT_Mutex`: locked for the scope.
class VT_AutoLock {
public:
    explicit VT_AutoLock(VT_Mutex& mutex) : m_mutex(mutex.GetMutex()) { m_mutex.lock(); }
    ~VT_AutoLock() { m_mutex.unlock(); }
    VT_AutoLock(const VT_AutoLock&) = delete;
    VT_AutoLock& operator=(const VT_AutoLock&) = delete;

private:
    std::mutex& m_mutex;
};

/// The result of `VT_Condition::Wait` when the deadline passed.
constexpr int kWaitTimedOut = 110;  // ETIMEDOUT

/// The monotonic time `milliseconds` from now.
timespec MakeDeadline(int milliseconds);
/// The same from a given monotonic time.
timespec MakeDeadlineFrom(const timespec& now, int milliseconds);

/// A condition bound to one mutex, which the caller holds around every `Wait`. `Signal` and `Broadcast` may
/// also come after the mutex is let go, once the change they announce was made under it.
class VT_Condition {
public:
    explicit VT_Condition(VT_Mutex& mutex) : m_mutex(mutex) {}
    virtual ~VT_Condition() = default;
    VT_Condition(const VT_Condition&) = delete;
    VT_Condition& operator=(const VT_Condition&) = delete;

    /// Waits without limit when `deadline` is null, else until that monotonic time. Answers 0 when woken
    /// (possibly spuriously: callers re-test their state) and `kWaitTimedOut` when the deadline passed.
    int Wait(const timespec* deadline);
    void Signal() { m_condition.notify_one(); }
    void Broadcast() { m_condition.notify_all(); }

private:
    VT_Mutex& m_mutex;
    std::condition_variable m_condition;
};

/// A mutex with its condition in one object.
class VT_MutexCond : public VT_Mutex, public VT_Condition {
public:
    VT_MutexCond() : VT_Condition(static_cast<VT_Mutex&>(*this)) {}
};

/// The interruptible sleep of a thread loop: `Wake` ends the current sleep and every later one until
/// `Rearm`, so that a loop being stopped never waits out its interval.
class VT_Sleeper {
public:
    VT_Sleeper() = default;
    ~VT_Sleeper() { Wake(); }

    /// Returns at once for 0 or less, when woken, or after `milliseconds`.
    void Sleep(int milliseconds);
    void Wake();
    /// Makes sleeps wait again, for a loop that is started anew.
    void Rearm();

private:
    VT_MutexCond m_lock;  // guards the field below
    bool m_running = true;
};
