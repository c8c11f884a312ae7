// MI AO over the board's sound output: set up in order, paced at the real rate, full when ahead.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "BoardHarness.h"
#include "mi/BoardLink.h"
#include "mi_ao.h"
#include "support/Wait.h"

namespace board_test {
namespace {

constexpr MI_S32 AoErr(MI_ErrReason_e r) {
    return MI_DEF_ERR(E_MI_MODULE_ID_AO, r);
}

// What the player sets: 48 kHz mono, six frames of 1024 samples.
MI_AUDIO_Attr_t Attr() {
    MI_AUDIO_Attr_t attr{};
    attr.eSamplerate = E_MI_AUDIO_SAMPLE_RATE_48000;
    attr.eBitwidth = E_MI_AUDIO_BIT_WIDTH_16;
    attr.eWorkmode = E_MI_AUDIO_MODE_I2S_MASTER;
    attr.eSoundmode = E_MI_AUDIO_SOUND_MODE_MONO;
    attr.u32FrmNum = 6;
    attr.u32PtNumPerFrm = 1024;
    attr.u32ChnCnt = 1;
    return attr;
}

MI_S32 SendFrame(std::vector<int16_t>& samples, MI_S32 timeoutMs) {
    MI_AUDIO_Frame_t frame{};
    frame.apVirAddr[0] = samples.data();
    frame.u32Len = MI_U32(samples.size() * sizeof(int16_t));
    return MI_AO_SendFrame(0, 0, &frame, timeoutMs);
}

class SoundOutputTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WaitForBoard());
        ASSERT_EQ(MI_SYS_Init(), MI_SUCCESS);
    }
    void TearDown() override { MI_SYS_Exit(); }

    BoardProcess m_board{Idle()};
};

TEST_F(SoundOutputTest, CallsFailOutOfOrder) {
    std::vector<int16_t> samples(480);
    const MI_AUDIO_Attr_t attr = Attr();
    EXPECT_EQ(MI_AO_Enable(0), AoErr(E_MI_ERR_NOT_CONFIG));
    EXPECT_EQ(MI_AO_EnableChn(0, 0), AoErr(E_MI_ERR_NOT_PERM));
    EXPECT_EQ(SendFrame(samples, 0), AoErr(E_MI_ERR_NOT_PERM));
    MI_AUDIO_Attr_t odd = attr;
    odd.eSamplerate = MI_AUDIO_SampleRate_e(12345);
    EXPECT_EQ(MI_AO_SetPubAttr(0, &odd), AoErr(E_MI_ERR_ILLEGAL_PARAM));
    EXPECT_EQ(MI_AO_SetPubAttr(1, &attr), AoErr(E_MI_ERR_INVALID_DEVID));
    ASSERT_EQ(MI_AO_SetPubAttr(0, &attr), MI_SUCCESS);
    ASSERT_EQ(MI_AO_Enable(0), MI_SUCCESS);
    EXPECT_EQ(MI_AO_SetPubAttr(0, &attr), AoErr(E_MI_ERR_NOT_PERM));
    ASSERT_EQ(MI_AO_EnableChn(0, 0), MI_SUCCESS);
    EXPECT_EQ(MI_AO_EnableChn(0, 1), AoErr(E_MI_ERR_INVALID_CHNID));
    EXPECT_EQ(MI_AO_Disable(0), AoErr(E_MI_ERR_BUSY));

    for (const MI_S32 db : {-61, 31}) {
        EXPECT_EQ(MI_AO_SetVolume(0, db), AoErr(E_MI_ERR_ILLEGAL_PARAM)) << db;
    }
    ASSERT_EQ(MI_AO_SetVolume(0, -10), MI_SUCCESS);
    MI_S32 db = 0;
    ASSERT_EQ(MI_AO_GetVolume(0, &db), MI_SUCCESS);
    EXPECT_EQ(db, -10);
    EXPECT_EQ(board::BoardLink::Get()->shared().sound.volumeDb.load(), -10);
    ASSERT_EQ(MI_AO_SetMute(0, true), MI_SUCCESS);
    MI_BOOL muted = false;
    ASSERT_EQ(MI_AO_GetMute(0, &muted), MI_SUCCESS);
    EXPECT_TRUE(muted);

    ASSERT_EQ(MI_AO_DisableChn(0, 0), MI_SUCCESS);
    ASSERT_EQ(MI_AO_Disable(0), MI_SUCCESS);
}

// A second of sound in the player's 25000-byte chunks takes about a second, less what the buffer holds.
TEST_F(SoundOutputTest, PlaysAtTheRealRateAndReportsAFullBuffer) {
    const MI_AUDIO_Attr_t attr = Attr();
    ASSERT_EQ(MI_AO_SetPubAttr(0, &attr), MI_SUCCESS);
    ASSERT_EQ(MI_AO_Enable(0), MI_SUCCESS);
    ASSERT_EQ(MI_AO_EnableChn(0, 0), MI_SUCCESS);

    std::vector<int16_t> chunk(12500, 1000);
    const auto start = std::chrono::steady_clock::now();
    int full = 0;
    for (int sent = 0; sent < 48000;) {
        std::vector<int16_t> part(chunk.begin(), chunk.begin() + std::min<int>(12500, 48000 - sent));
        const MI_S32 result = SendFrame(part, 128);
        if (result == MI_DEF_ERR(E_MI_MODULE_ID_AO, E_MI_ERR_BUF_FULL)) {
            EXPECT_EQ(result, MI_S32(0xA005200D));
            ++full;
            continue;
        }
        ASSERT_EQ(result, MI_SUCCESS);
        sent += int(part.size());
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GT(full, 0);
    EXPECT_GE(elapsed, std::chrono::milliseconds(600));
    EXPECT_EQ(SendFrame(chunk, 0), AoErr(E_MI_ERR_BUF_FULL));
    ASSERT_TRUE(test::WaitFor([] { return Stat("audio_samples") == 48000; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    // The board recorded when it played the last of them, on the clock every process reads.
    const board::SoundState& sound = board::BoardLink::Get()->shared().sound;
    uint64_t played = 0;
    int64_t playedNs = 0;
    sound.PlayedAt(&played, &playedNs);
    EXPECT_EQ(played, 48000u);
    EXPECT_EQ(sound.rate.load(), 48000u);
    EXPECT_EQ(sound.channels.load(), 1u);
    const auto playedAt = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(playedNs));
    EXPECT_GE(playedAt - start, std::chrono::milliseconds(990));
    EXPECT_LE(playedAt, std::chrono::steady_clock::now());

    ASSERT_EQ(MI_AO_DisableChn(0, 0), MI_SUCCESS);
    ASSERT_EQ(MI_AO_Disable(0), MI_SUCCESS);
}

}  // namespace
}  // namespace board_test
