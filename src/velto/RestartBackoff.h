#pragma once

/// How long the supervisor waits before it starts the next runner after a child ended. A child that could
/// not run its program (or ended at once) again and again would otherwise be started anew every few
/// milliseconds: each such end in a row doubles the wait, up to a bound, and a child that ran for a while
/// starts the count again.
///
/// Main loop thread.

#include <algorithm>
#include <chrono>

class RestartBackoff {
public:
    using Duration = std::chrono::milliseconds;

    static constexpr Duration kFirstWait{100};
    static constexpr Duration kLongestWait{10000};
    /// A child that ended sooner than this counts as one that failed.
    static constexpr Duration kQuickEnd{1000};
    /// A child that ran this long resets the count.
    static constexpr Duration kRanAWhile{5000};

    /// The wait before the next start, for a child that ran `ran`; `failed` when it couldn't run its
    /// program at all.
    Duration OnChildEnded(Duration ran, bool failed) {
        if (ran >= kRanAWhile && !failed) {
            m_failures = 0;
        } else if (failed || ran < kQuickEnd) {
            m_failures = std::min(m_failures + 1, kMaxDoublings + 1);
        }
        if (m_failures == 0) {
            return Duration(0);
        }
        return std::min(kLongestWait, kFirstWait * (1 << (m_failures - 1)));
    }

private:
    static constexpr int kMaxDoublings = 10;  // 100 ms << 10 passes the longest wait
    int m_failures = 0;
};
