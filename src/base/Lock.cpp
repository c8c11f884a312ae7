#include "base/Lock.h"

#include <cerrno>
#include <chrono>

timespec MakeDeadlineFrom(const timespec& now, int milliseconds) {
    const long nanoseconds = static_cast<long>(milliseconds % 1000) * 1000000L + now.tv_nsec;
    timespec deadline{};
    deadline.tv_nsec = nanoseconds % 1000000000L;
    deadline.tv_sec = now.tv_sec + milliseconds / 1000 + nanoseconds / 1000000000L;
    return deadline;
}

timespec MakeDeadline(int milliseconds) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return MakeDeadlineFrom(now, milliseconds);
}

int VT_Condition::Wait(const timespec* deadline) {
    // The caller holds the mutex through its VT_AutoLock: adopt it for the wait and hand it back.
    std::unique_lock<std::mutex> lock(m_mutex.GetMutex(), std::adopt_lock);
    int result = 0;
    if (deadline == nullptr) {
        m_condition.wait(lock);
    } else {
        // steady_clock is CLOCK_MONOTONIC here, so the deadline keeps its meaning.
        const auto until = std::chrono::steady_clock::time_point(std::chrono::seconds(deadline->tv_sec) +
                                                                 std::chrono::nanoseconds(deadline->tv_nsec));
        if (m_condition.wait_until(lock, until) == std::cv_status::timeout) {
            result = kWaitTimedOut;
        }
    }
    lock.release();
    return result;
}

void VT_Sleeper::Sleep(int milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    const timespec deadline = MakeDeadline(milliseconds);
    VT_AutoLock lock(m_lock);
    if (m_running) {
        m_lock.Wait(&deadline);
    }
}

void VT_Sleeper::Wake() {
    VT_AutoLock lock(m_lock);
    m_running = false;
    m_lock.Signal();
}

void VT_Sleeper::Rearm() {
    VT_AutoLock lock(m_lock);
    m_running = true;
}

static_assert(kWaitTimedOut == ETIMEDOUT, "callers compare Wait's result with the POSIX code");
