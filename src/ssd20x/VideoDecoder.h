#pragma once

#include <string>

#include "ssd20x/MMFrameDcod.h"

/// Feeds the hardware decoder one coded frame per sample and hands back a token for the picture it will
/// deliver to the video sink. The channel decodes H.264 only: other codecs are refused, sample by sample.
class VideoDecoder : public MMFrameDcod {
public:
    explicit VideoDecoder(const MMVideoCodec& codec);
    ~VideoDecoder() override;
    bool DecodeSample(MMSample* sample, MMFrame*& frame) override;

private:
    const std::string m_name;
    const bool m_decodable;
    // How much later the stream shows a picture than it decodes it (B-frames), from its first sample: the
    // decoder hands out pictures in display order, one for each token, so that a token stamped with its
    // sample's decoding time plus this delay bears the time of the picture it stands for.
    int64_t m_reorderDelay = -1;
};
