#include "BoardWatch.h"

#include <algorithm>
#include <chrono>

#include "PageServer.h"

namespace pages {
namespace {

constexpr auto kPoll = std::chrono::microseconds(500);
constexpr int64_t kRefreshNs = 1000000000 / board::kRefreshRate;
constexpr int64_t kFlipWindowNs = 2 * kRefreshNs;

uint64_t Count(const board::BoardLink& link, board::Counter counter) {
    return link.shared().counters[size_t(counter)].load();
}

}  // namespace

BoardWatch::BoardWatch() : m_thread([this] { Follow(); }) {}

BoardWatch::~BoardWatch() {
    m_stop = true;
    m_thread.join();
}

board::BoardLink* BoardWatch::Link(int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (m_link == nullptr && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return m_link;
}

void BoardWatch::Follow() {
    board::BoardLink* link = nullptr;
    while (!m_stop && link == nullptr) {
        link = board::BoardLink::Get();
        if (link == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (link == nullptr) {
        return;
    }
    m_link = link;
    uint64_t flips = Count(*link, board::Counter::Flips),
             pictures = Count(*link, board::Counter::VideoFrames);
    while (!m_stop) {
        const uint64_t flipsNow = Count(*link, board::Counter::Flips);
        const uint64_t picturesNow = Count(*link, board::Counter::VideoFrames);
        if (flipsNow != flips || picturesNow != pictures) {
            const int64_t toWall = NowNs() - board::MonotonicNs();
            std::lock_guard<std::mutex> hold(m_lock);
            if (flipsNow != flips) {
                m_flips.push_back(NowNs());
            }
            if (picturesNow != pictures) {
                m_pictures.push_back(link->shared().video.shownNs.load() + toWall);
                m_pictureCount += picturesNow - pictures;
            }
            flips = flipsNow;
            pictures = picturesNow;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

int64_t BoardWatch::Shown(int64_t mark) {
    while (NowNs() < mark + kFlipWindowNs + 2 * 1000000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard<std::mutex> hold(m_lock);
    const auto flip = std::upper_bound(m_flips.begin(), m_flips.end(), mark);
    return flip != m_flips.end() && *flip <= mark + kFlipWindowNs ? *flip : mark;
}

std::optional<int64_t> BoardWatch::PictureAfter(int64_t after, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            const auto picture = std::upper_bound(m_pictures.begin(), m_pictures.end(), after);
            if (picture != m_pictures.end()) {
                return *picture;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

uint64_t BoardWatch::Pictures() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_pictureCount;
}

}  // namespace pages

namespace pages {

size_t BoardWatch::PicturesBetween(int64_t from, int64_t to) {
    std::lock_guard<std::mutex> hold(m_lock);
    return std::lower_bound(m_pictures.begin(), m_pictures.end(), to) -
           std::upper_bound(m_pictures.begin(), m_pictures.end(), from);
}

}  // namespace pages
