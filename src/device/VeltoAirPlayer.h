#pragma once

#include <memory>

/// The platform's AirPlay receiver as the AirPlay script object sees it.
class VeltoAirPlayer {
public:
    virtual ~VeltoAirPlayer() = default;
    virtual bool StartPlay() = 0;
    virtual bool StopPlay() = 0;
    /// 0 to 9.
    virtual int GetPlayState() = 0;
};

/// Defined by the platform folder of the build.
std::unique_ptr<VeltoAirPlayer> CreateVeltoAirPlayer();
/// The process-wide play state, '0' at first: the input path stores every raw key symbol it remaps, so a
/// digit key sets the state that the AirPlay object reads. Any thread.
void SetAirPlayState(int state);
int GetAirPlayState();
