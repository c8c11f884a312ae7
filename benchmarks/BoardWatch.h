#pragma once

// What the board shows, followed from its memory: the moments of its flips and of the pictures that reached
// its video plane, so that a bench can say when a frame or a picture was on the panel.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "BoardLink.h"

namespace pages {

class BoardWatch {
public:
    /// Follows the board of this process's /tmp once it is up; reading its memory costs the board nothing.
    BoardWatch();
    ~BoardWatch();
    BoardWatch(const BoardWatch&) = delete;
    BoardWatch& operator=(const BoardWatch&) = delete;

    /// The link, waiting up to `seconds` for the board; null when none came.
    board::BoardLink* Link(int seconds);
    /// When the frame that a page marked at `mark` (wall clock, ns) was on the panel: the board's first flip
    /// within two refreshes after it, or the mark when no flip came then (the frame was already shown).
    int64_t Shown(int64_t mark);
    /// The wall-clock time at which the board put the first picture after `after` on the video plane,
    /// waiting up to `seconds`.
    std::optional<int64_t> PictureAfter(int64_t after, int seconds);
    /// Pictures shown since the watch began.
    uint64_t Pictures();
    /// Pictures shown after `from` and before `to`, wall clock in ns.
    size_t PicturesBetween(int64_t from, int64_t to);

private:
    void Follow();

    std::atomic<bool> m_stop{false};
    std::atomic<board::BoardLink*> m_link{nullptr};
    std::mutex m_lock;  // guards the three fields below
    std::vector<int64_t> m_flips;
    std::vector<int64_t> m_pictures;
    uint64_t m_pictureCount = 0;
    std::thread m_thread;
};

}  // namespace pages
