#include "SoundOutput.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace board {
namespace {

constexpr uint32_t kMaxRate = 192000;
constexpr uint32_t kMaxChannels = 8;
constexpr auto kClockTick = std::chrono::milliseconds(10);

// The whole range of the output's volume lies at or below unity gain, so that no volume clips.
float Gain(int32_t volumeDb) {
    const int32_t db = std::clamp(volumeDb, kMinVolumeDb, kMaxVolumeDb);
    return std::pow(10.0f, float(db - kMaxVolumeDb) / 20.0f);
}

}  // namespace

bool SoundOutput::Start(uint32_t rate, uint32_t channels) {
    Stop();
    if (rate == 0 || rate > kMaxRate || channels == 0 || channels > kMaxChannels) {
        return false;
    }
    m_shared.sound.written = 0;
    m_shared.sound.Advance(0, MonotonicNs());
    m_shared.sound.rate = rate;
    m_shared.sound.channels = channels;
    m_channels = channels;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
    }
    if (!m_audible || !OpenCard(rate, channels)) {
        m_clock = std::thread(&SoundOutput::RunClock, this, rate, channels);
    }
    return true;
}

void SoundOutput::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open) {
            return;
        }
        m_open = false;
    }
    m_wake.notify_all();
    if (m_clock.joinable()) {
        m_clock.join();
    }
    if (m_card != 0) {
        SDL_CloseAudioDevice(m_card);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_card = 0;
    }
    m_shared.sound.Advance(m_shared.sound.written.load(), MonotonicNs());
}

bool SoundOutput::OpenCard(uint32_t rate, uint32_t channels) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = int(rate);
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(channels);
    want.samples = 1024;
    want.callback = &SoundOutput::OnCard;
    want.userdata = this;
    SDL_AudioSpec have{};
    m_card = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_card == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(m_card, 0);
    return true;
}

void SoundOutput::OnCard(void* self, Uint8* stream, int bytes) {
    auto* out = reinterpret_cast<int16_t*>(stream);
    const uint64_t wanted = uint64_t(bytes) / sizeof(int16_t);
    const uint64_t taken = static_cast<SoundOutput*>(self)->Take(wanted, out);
    // The card plays silence where the writer fell behind.
    memset(out + taken, 0, (wanted - taken) * sizeof(int16_t));
}

void SoundOutput::RunClock(uint32_t rate, uint32_t channels) {
    const double perSecond = double(rate) * channels;
    auto last = std::chrono::steady_clock::now();
    double due = 0;  // samples the clock has let pass and that were not taken yet
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_wake.wait_for(lock, kClockTick, [this] { return !m_open; })) {
        const auto now = std::chrono::steady_clock::now();
        due += std::chrono::duration<double>(now - last).count() * perSecond;
        last = now;
        const auto budget = uint64_t(due);
        // Time that found the ring empty is gone, as it is for a sound card playing silence.
        due = Take(budget, nullptr) < budget ? 0 : due - double(budget);
    }
}

uint64_t SoundOutput::Take(uint64_t samples, int16_t* out) {
    const uint64_t played = m_shared.sound.played.load(std::memory_order_relaxed);
    const uint64_t written = m_shared.sound.written.load(std::memory_order_acquire);
    const uint64_t taken = std::min(samples, written - played) / m_channels * m_channels;
    if (out != nullptr) {
        const float gain = Gain(m_shared.sound.volumeDb.load(std::memory_order_relaxed));
        for (uint64_t i = 0; i < taken; ++i) {
            out[i] = int16_t(float(m_ring[(played + i) % kSoundRingSamples]) * gain);
        }
    }
    m_shared.sound.Advance(played + taken, MonotonicNs());
    m_shared.counters[size_t(Counter::AudioSamples)].fetch_add(taken / m_channels, std::memory_order_relaxed);
    return taken;
}

}  // namespace board
