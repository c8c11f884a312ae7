#pragma once

#include <cstdint>

#include "ssd20x/MMFrameSink.h"

/// Moves one decoded picture to the video plane for every video frame: a hardware token's picture from
/// the decoder's output, or a software picture copied as NV12 into a scaler buffer. Brings the video path
/// up when made and down when deleted. `Output` on the display thread, `SetWindow` on the player's.
class VideoSink : public MMFrameSink {
public:
    VideoSink(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
    ~VideoSink() override;

    bool Output(MMFrame* frame) override;
    bool SetWindow(int32_t x, int32_t y, int32_t width, int32_t height);

private:
    bool OutputPicture(MMFrame* frame);

    const bool m_useMi;  // pictures come from the hardware decoder
};
