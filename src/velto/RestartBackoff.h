#pragma once

/// How long the supervisor waits before it starts the next runner after a child ended. A child that fails
/// (it could not run its program, could not start, or died) again and again would otherwise be started anew
/// every few milliseconds: each failure in a row doubles the wait, up to a bound. A child that ended as an
/// application ends, however soon (a page that opens the next application at once), or that ran for a while
/// before it failed, starts the count again.
///
/// Main loop thread.

#include <algorithm>
#include <chrono>

class RestartBackoff {
public:
    using Duration = std::chrono::milliseconds;

    static constexpr Duration kFirstWait{100};
    static constexpr Duration kLongestWait{10000};
    /// A child that ran this long before it failed resets the count.
    static constexpr Duration kRanAWhile{5000};

    /// The wait before the next start, for a child that ran `ran`; `failed` when it didn't end as an
    /// application does.
    Duration OnChildEnded(Duration ran, bool failed) {
        if (!failed || ran >= kRanAWhile) {
            m_failures = 0;
            return Duration(0);
        }
        m_failures = std::min(m_failures + 1, kMaxDoublings + 1);
        return std::min(kLongestWait, kFirstWait * (1 << (m_failures - 1)));
    }

private:
    static constexpr int kMaxDoublings = 10;  // 100 ms << 10 passes the longest wait
    int m_failures = 0;
};
