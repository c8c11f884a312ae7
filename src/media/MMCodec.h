#pragma once

/// What a demuxer tells the decoder of its chosen streams.

#include <cstdint>
#include <string>

struct AVCodecParameters;

struct MMAudioCodec {
    int32_t codecId = 0;
    int32_t bitRate = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t frameDuration = 0;                    // ms, 0 when the stream has no frame rate
    std::string codecName;                        // empty: no stream
    const AVCodecParameters* codecpar = nullptr;  // the demuxer's
    std::string sampleFormat;
};

struct MMVideoCodec {
    int32_t codecId = 0;
    int32_t bitRate = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameDuration = 0;  // ms
    const AVCodecParameters* codecpar = nullptr;
    std::string codecName;
};
