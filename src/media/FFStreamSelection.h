#pragma once

#include <cstdint>

/// The streams a demuxer plays: one video and one audio stream, the others discarded.
struct FFStreamSelection {
    int32_t valid = 0;
    int32_t group = 0;  // FFmpeg stream id of the video stream, or of the HLS group
    int32_t video = -1;
    int32_t audio = -1;
    int32_t bitRate = 0;  // of an HLS group's video
    int32_t width = 0;
    int32_t height = 0;
};
