#pragma once

/// A player's client for tests: counts every notification and lets a test wait for one.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "VeltoPlayer.h"

namespace test {

struct PlayerEvents {
    int metaReady = 0;
    int width = 0;
    int height = 0;
    double duration = 0;
    bool hasVideo = false;
    bool hasAudio = false;
    int buffered = 0;
    int seekedOk = 0;
    int seekedFailed = 0;
    int eos = 0;
    int networkErrors = 0;
    int decoderErrors = 0;
    int revoked = 0;
    std::vector<double> positions;
};

class RecordingClient : public VeltoClient {
public:
    /// Waits until `condition` holds for the events so far; false at the deadline.
    bool WaitFor(const std::function<bool(const PlayerEvents&)>& condition,
                 std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, deadline, [&] { return condition(m_events); });
    }
    PlayerEvents Events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

    void notifyStartLoad() override {}
    void notifyMetaReady(int width, int height, double duration, bool hasVideo, bool hasAudio) override {
        Record([&](PlayerEvents& e) {
            ++e.metaReady;
            e.width = width;
            e.height = height;
            e.duration = duration;
            e.hasVideo = hasVideo;
            e.hasAudio = hasAudio;
        });
    }
    void notifyBuffering() override {}
    void notifyBuffered() override {
        Record([](PlayerEvents& e) { ++e.buffered; });
    }
    void notifyBufferIdle() override {}
    void notfiySeeked(bool ok) override {
        Record([&](PlayerEvents& e) { ++(ok ? e.seekedOk : e.seekedFailed); });
    }
    void notifyEOS() override {
        Record([](PlayerEvents& e) { ++e.eos; });
    }
    void notifyPosition(double seconds) override {
        Record([&](PlayerEvents& e) { e.positions.push_back(seconds); });
    }
    void notifyNetworkError() override {
        Record([](PlayerEvents& e) { ++e.networkErrors; });
    }
    void notifyDecoderError() override {
        Record([](PlayerEvents& e) { ++e.decoderErrors; });
    }
    void notifyResourceRevoked() override {
        Record([](PlayerEvents& e) { ++e.revoked; });
    }
    void notifyVolumeChange(double volume, bool muted) override {}
    void invalidateRect(int x, int y, int width, int height) override {}

private:
    void Record(const std::function<void(PlayerEvents&)>& change) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            change(m_events);
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;  // guards m_events
    std::condition_variable m_changed;
    PlayerEvents m_events;
};

}  // namespace test
