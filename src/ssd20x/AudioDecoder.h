#pragma once

#include <string>
#include <vector>

#include "media/FFHandles.h"
#include "ssd20x/MMFrameDcod.h"

/// Decodes audio in software and converts it to the output's 48000 Hz signed 16-bit mono.
class AudioDecoder : public MMFrameDcod {
public:
    explicit AudioDecoder(const MMAudioCodec& codec);
    ~AudioDecoder() override;
    bool DecodeSample(MMSample* sample, MMFrame*& frame) override;

private:
    /// Appends the converted PCM of one decoded picture; false when nothing could be converted.
    bool Convert(std::vector<uint8_t>& pcm);
    bool EnsureResampler();

    const std::string m_name;
    AvCodecContextPtr m_context;
    AvFramePtr m_picture;  // reused for every picture
    SwrPtr m_resampler;    // made for the layout, format and rate below, those of the pictures it takes
    AVChannelLayout m_inLayout{};
    int m_inFormat = -1;
    int m_inRate = 0;
};
