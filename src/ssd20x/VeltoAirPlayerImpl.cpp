#include "ssd20x/VeltoAirPlayerImpl.h"

#include "base/Log.h"

VELTO_LOG_MODULE("airplay");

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
