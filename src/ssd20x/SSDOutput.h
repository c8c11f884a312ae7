#pragma once

/// Bringing the SSD20X's media hardware up and down for one playback: the audio output, the video path
/// (a scaler channel bound to the display's input port) and the video decoder's channel. The numbers of
/// devices, channels and ports are fixed, so one stream of each kind plays at a time.
///
/// Each MI call is logged; the first that fails ends the set-up with false. The video path's set-up then
/// undoes what it made, so that the next one finds the scaler channel free; the others leave the earlier
/// steps in place. Called on the player's thread by the sinks and the video decoder.

#include <cstdint>

/// A window of the video plane that lies on the panel.
struct PlaneWindow {
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

/// The part of the window (x, y, width, height), in any int32 values, that lies on a panel of
/// `panelWidth` x `panelHeight`. False when too little of it does for the scaler, whose output comes in
/// multiples of 32 pixels.
bool ClipToPanel(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t panelWidth,
                 uint32_t panelHeight, PlaneWindow& out);
/// The picture's place in a window (x, y, width, height): as large as its shape lets it be and centred,
/// the rest of the window left black. A picture of no size fills the window.
void FitPicture(int32_t pictureWidth, int32_t pictureHeight, int32_t& x, int32_t& y, int32_t& width,
                int32_t& height);
/// The window clipped to the panel that the display drives now.
bool ClipToPlane(int32_t x, int32_t y, int32_t width, int32_t height, PlaneWindow& out);

bool SSD_AOUT_Init();
bool SSD_AOUT_Deinit();
bool SSD_VOUT_Init(const PlaneWindow& window);
bool SSD_VOUT_Deinit();
bool SSD_VDEC_Init(uint16_t width, uint16_t height);
bool SSD_VDEC_Deinit();

/// Sizes of the scaler's output: the engine takes multiples of 32.
inline uint32_t RoundDown32(uint32_t value) {
    return value / 32 * 32;
}
