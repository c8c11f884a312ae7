#include <atomic>

#include "device/VeltoAirPlayer.h"

namespace {

std::atomic<int> g_airPlayState{'0'};

}  // namespace

void SetAirPlayState(int state) {
    g_airPlayState.store(state, std::memory_order_relaxed);
}

int GetAirPlayState() {
    return g_airPlayState.load(std::memory_order_relaxed);
}
