#pragma once

#include "device/VeltoAirPlayer.h"

/// The SSD20X has no AirPlay receiver: playing succeeds and does nothing, and the play state is the
/// digit key last remapped by the input path.
class VeltoAirPlayerImpl : public VeltoAirPlayer {
public:
    VeltoAirPlayerImpl();
    ~VeltoAirPlayerImpl() override;

    bool StartPlay() override;
    bool StopPlay() override;
    int GetPlayState() override;
};
