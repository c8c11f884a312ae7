#include "AvOffset.h"

#include <cstdlib>
#include <cstring>
#include <thread>

namespace avoffset {

// Plays from the start, pauses for a second after the first flash, and seeks ahead after the second,
// telling the bench before it plays on and before it seeks. A timeupdate comes every quarter second, so
// each step lands well before the next flash at the half second.
const char kPage[] = R"(<!DOCTYPE html><html><body style="margin:0;background:#000">
<video id="v" style="position:absolute;left:0;top:0;width:1280px;height:720px"></video><script>
const v = document.getElementById("v");
let step = "start";
v.addEventListener("timeupdate", () => {
    if (step == "start" && v.currentTime >= 1.7) {
        step = "paused";
        v.pause();
        setTimeout(() => fetch("/resumed").then(() => { step = "resumed"; v.play(); }), 1000);
    } else if (step == "resumed" && v.currentTime >= 3.7) {
        step = "seeking";
        fetch("/seeking").then(() => { v.currentTime = 6.2; });
    } else if (step == "seeking" && v.currentTime >= 7.8) {
        step = "finished";
        fetch("/finished");
    }
});
v.src = "/clips/" + new URLSearchParams(location.search).get("clip");
fetch("/ready").then(() => v.play());
</script></body></html>)";

namespace {

constexpr int kLoud = 8000;              // of 32767: the beep is at 0.8 of full scale
constexpr int kBright = 160;             // each of red, green and blue in a flash
constexpr int64_t kQuietNs = 200000000;  // of silence before a beep's first sample counts as its onset
constexpr auto kPoll = std::chrono::microseconds(500);

// Follows the sound ring: finds where each beep begins among the samples written, and when the board
// plays that sample.
class BeepWatch {
public:
    BeepWatch(board::BoardLink& link)
        : m_sound(link.shared().sound),
          m_ring(reinterpret_cast<const int16_t*>(link.base() + board::kSoundRingOffset)) {}

    void Poll(std::vector<int64_t>& beeps) {
        uint64_t played = 0;
        int64_t playedNs = 0;
        m_sound.PlayedAt(&played, &playedNs);
        const uint64_t written = m_sound.written.load(std::memory_order_acquire);
        const uint32_t channels = m_sound.channels.load(), rate = m_sound.rate.load();
        if (channels == 0 || rate == 0) {
            return;
        }
        if (written < m_scanned || played < m_played) {  // the output was opened anew
            m_scanned = played;
            m_quiet = 0;
            m_onsets.clear();
        }
        m_played = played;
        const uint64_t quietFrames = uint64_t(kQuietNs) * rate / 1000000000;
        for (; m_scanned + channels <= written; m_scanned += channels) {
            if (std::abs(m_ring[m_scanned % board::kSoundRingSamples]) < kLoud) {
                ++m_quiet;
                continue;
            }
            if (m_quiet >= quietFrames) {
                m_onsets.push_back(m_scanned);
            }
            m_quiet = 0;
        }
        while (!m_onsets.empty() && played > m_onsets.front()) {
            const uint64_t framesAgo = (played - m_onsets.front()) / channels;
            beeps.push_back(playedNs - int64_t(framesAgo * 1000000000 / rate));
            m_onsets.erase(m_onsets.begin());
        }
    }

private:
    const board::SoundState& m_sound;
    const int16_t* m_ring;
    uint64_t m_scanned = 0;  // samples looked at, of all channels
    uint64_t m_played = 0;
    uint64_t m_quiet = 0;            // frames below kLoud just before m_scanned
    std::vector<uint64_t> m_onsets;  // written, not yet played
};

bool Bright(uint32_t pixel) {
    return int((pixel >> 16) & 0xFF) > kBright && int((pixel >> 8) & 0xFF) > kBright &&
           int(pixel & 0xFF) > kBright;
}

}  // namespace

Moments Watch(board::BoardLink& link, const std::function<bool()>& done, std::chrono::seconds limit) {
    Moments moments;
    BeepWatch beeps(link);
    const auto& frames = link.shared().counters[size_t(board::Counter::VideoFrames)];
    uint64_t seenFrames = frames.load();
    bool bright = false;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (int polls = 0; std::chrono::steady_clock::now() < end; ++polls) {
        if (polls % 200 == 0 && done()) {
            break;
        }
        beeps.Poll(moments.beeps);
        const uint64_t shown = frames.load(std::memory_order_acquire);
        if (shown != seenFrames) {
            seenFrames = shown;
            const int64_t at = link.shared().video.shownNs.load(std::memory_order_acquire);
            const uint64_t centre =
                board::kVideoPlaneOffset +
                (uint64_t(link.panelHeight() / 2) * board::kMaxPanelWidth + link.panelWidth() / 2) * 4;
            uint32_t pixel = 0;
            memcpy(&pixel, link.base() + centre, sizeof(pixel));
            const bool now = Bright(pixel);
            if (now && !bright) {
                moments.flashes.push_back(at);
            }
            bright = now;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return moments;
}

std::optional<double> OffsetMs(const Moments& moments, int64_t after) {
    auto first = [after](const std::vector<int64_t>& times) -> std::optional<int64_t> {
        for (int64_t time : times) {
            if (time > after) {
                return time;
            }
        }
        return std::nullopt;
    };
    const auto flash = first(moments.flashes), beep = first(moments.beeps);
    if (!flash || !beep) {
        return std::nullopt;
    }
    return double(*beep - *flash) / 1e6;
}

}  // namespace avoffset
