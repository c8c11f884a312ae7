#pragma once

#include <cstdint>

#include "media/FFHandles.h"
#include "ssd20x/MMFrameSink.h"

/// Moves one decoded picture to the video plane for every video frame: a hardware token's picture from
/// the decoder's output, or a software picture copied as NV12 into a scaler buffer. Brings the video path
/// up when made and down when deleted. Windows are taken clipped to the panel; one that leaves nothing
/// of the picture on it hides the picture until a window does. `Output` on the display thread,
/// `SetWindow` on the player's.
class VideoSink : public MMFrameSink {
public:
    /// Made with the stream's own picture size: every later window shows the picture in that shape.
    VideoSink(int32_t x, int32_t y, int32_t width, int32_t height);
    ~VideoSink() override;

    bool Output(MMFrame* frame) override;
    bool Showed() const override { return m_showed; }
    bool Owes() const override { return m_use_mi && !m_showed; }
    bool ShowOwed() override;
    void ForgoOwed() override;
    bool SetWindow(int32_t x, int32_t y, int32_t width, int32_t height);

private:
    bool OutputPicture(const MMFrame& frame);

    const int32_t m_pictureWidth;
    const int32_t m_pictureHeight;
    const bool m_use_mi;    // pictures come from the hardware decoder
    bool m_ready = false;   // the video path was set up, and is to be taken down
    bool m_hidden = false;  // the last window left nothing on the panel: the display's port is off
    bool m_showed = false;  // the last frame's picture reached the plane; display thread only
    SwsPtr m_converter;     // software pictures to NV12; display thread only
};
