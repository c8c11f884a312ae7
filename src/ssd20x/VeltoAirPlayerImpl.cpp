#include "ssd20x/VeltoAirPlayerImpl.h"

#include <atomic>
#include <cstdint>

#include "base/Log.h"

VELTO_LOG_MODULE("airplay");

namespace {

std::atomic<int32_t> g_airPlayState{0};  // written by the input path, read by the AirPlay object's runner

}  // namespace

void SetAirPlayState(int state) {
    g_airPlayState.store(state, std::memory_order_relaxed);
}

int GetAirPlayState() {
    return g_airPlayState.load(std::memory_order_relaxed);
}

std::unique_ptr<VeltoAirPlayer> CreateVeltoAirPlayer() {
    return std::make_unique<VeltoAirPlayerImpl>();
}

VeltoAirPlayerImpl::VeltoAirPlayerImpl() {
    SetAirPlayState('0');
    VLOG_DBG("VeltoAirPlayerImpl::%s(%p)\n", "VeltoAirPlayerImpl", static_cast<void*>(this));
}

VeltoAirPlayerImpl::~VeltoAirPlayerImpl() {
    SetAirPlayState('0');
    VLOG_DBG("VeltoAirPlayerImpl::%s(%p)\n", "~VeltoAirPlayerImpl", static_cast<void*>(this));
}

bool VeltoAirPlayerImpl::StartPlay() {
    VLOG_DBG("VeltoAirPlayerImpl::%s(%p)\n", "StartPlay", static_cast<void*>(this));
    return true;
}

bool VeltoAirPlayerImpl::StopPlay() {
    VLOG_DBG("VeltoAirPlayerImpl::%s(%p)\n", "StopPlay", static_cast<void*>(this));
    return true;
}

int VeltoAirPlayerImpl::GetPlayState() {
    const int state = GetAirPlayState();
    return state >= '0' && state <= '9' ? state - '0' : 0;
}
