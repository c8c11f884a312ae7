#pragma once

#include <string>

#include "base/Lock.h"
#include "media/FFHandles.h"
#include "ssd20x/MMFrameDcod.h"

/// Decodes video in software and hands back each picture, for the video sink to copy to the scaler.
/// Takes the platform's "ssh264" and "sshevc" decoders, or FFmpeg's own where those are missing.
class FFMPEGVideoDecoder : public MMFrameDcod {
public:
    explicit FFMPEGVideoDecoder(const MMVideoCodec& codec);
    bool DecodeSample(MMSample* sample, MMFrame*& frame) override;
    void Interrupt() override { m_sleeper.Wake(); }

private:
    const std::string m_name;
    AvCodecContextPtr m_context;  // null when no decoder was found
    VT_Sleeper m_sleeper;         // the wait for a picture between two tries
};
