#pragma once

/// The sizes of the page plane and the video plane, and the ratios between them, with which the media
/// player places video. Fixed at first use; any thread.

#include <cstdint>

class VideoPlaneMapper {
public:
    static VideoPlaneMapper& Instance();

    int32_t GetOSDWidth() const { return m_osdWidth; }
    int32_t GetOSDHeight() const { return m_osdHeight; }
    int32_t GetVideoWidth() const { return m_videoWidth; }
    int32_t GetVideoHeight() const { return m_videoHeight; }
    /// Video width over page width, divided in single precision.
    double GetXRatio() const { return m_xRatio; }
    double GetYRatio() const { return m_yRatio; }

private:
    VideoPlaneMapper();

    int32_t m_osdWidth = 1280;
    int32_t m_osdHeight = 720;
    int32_t m_videoWidth = 1920;
    int32_t m_videoHeight = 1080;
    double m_xRatio = 0;
    double m_yRatio = 0;
};
