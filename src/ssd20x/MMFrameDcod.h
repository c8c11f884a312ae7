#pragma once

#include <cstdint>

#include "media/MMCodec.h"
#include "media/MMSample.h"
#include "ssd20x/MMFrame.h"

/// Turns one demuxed sample of a stream into one frame, on the stream's decoder thread. True: the sample
/// was handled (the frame may carry no picture or PCM); false: refused. A frame handed back is the caller's.
class MMFrameDcod {
public:
    virtual ~MMFrameDcod() = default;
    virtual bool DecodeSample(MMSample* sample, MMFrame*& frame) = 0;
    /// Ends any wait inside `DecodeSample` at once, and every later one: the stream is being stopped. Any
    /// thread.
    virtual void Interrupt() {}
};

/// By exact codec name: a video decoder (the hardware's, or FFmpeg's with USE_FFMPEG_DECODER) for the
/// video names, an audio decoder for the audio names, else null. `codec` is the stream's MMVideoCodec or
/// MMAudioCodec.
MMFrameDcod* CreateFrameDecoder(const char* name, int64_t frameDuration, const void* codec);

/// Seconds to whole milliseconds, truncated toward zero.
inline int64_t ToMs(double seconds) {
    return int64_t(seconds * 1000.0);
}
