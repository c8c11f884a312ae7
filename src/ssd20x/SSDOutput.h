#pragma once

/// Bringing the SSD20X's media hardware up and down for one playback: the audio output, the video path
/// (a scaler channel bound to the display's input port) and the video decoder's channel. The numbers of
/// devices, channels and ports are fixed, so one stream of each kind plays at a time.
///
/// Each MI call is logged; the first that fails ends the set-up with false and leaves the earlier steps in
/// place. Called on the player's thread by the sinks and the video decoder.

#include <cstdint>

bool SSD_AOUT_Init();
bool SSD_AOUT_Deinit();
bool SSD_VOUT_Init(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
bool SSD_VOUT_Deinit();
bool SSD_VDEC_Init(uint16_t width, uint16_t height);
bool SSD_VDEC_Deinit();

/// Sizes of the scaler's output: the engine takes multiples of 32.
inline uint32_t RoundDown32(uint32_t value) {
    return value / 32 * 32;
}
