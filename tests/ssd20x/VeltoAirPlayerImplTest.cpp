#include "ssd20x/VeltoAirPlayerImpl.h"

#include <gtest/gtest.h>

namespace {

TEST(VeltoAirPlayerImpl, PlayStateIsTheLastDigitKeyAndZeroForAnyOtherKey) {
    SetAirPlayState('7');
    std::unique_ptr<VeltoAirPlayer> player = CreateVeltoAirPlayer();
    EXPECT_EQ(player->GetPlayState(), 0);
    EXPECT_TRUE(player->StartPlay());
    SetAirPlayState('5');
    EXPECT_EQ(player->GetPlayState(), 5);
    SetAirPlayState('9');
    EXPECT_EQ(player->GetPlayState(), 9);
    SetAirPlayState(0xF005);
    EXPECT_EQ(player->GetPlayState(), 0);
    SetAirPlayState('3');
    EXPECT_TRUE(player->StopPlay());
    player.reset();
    EXPECT_EQ(GetAirPlayState(), '0');
}

}  // namespace
