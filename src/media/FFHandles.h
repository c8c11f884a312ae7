#pragma once

/// Owning wrappers of the FFmpeg handles of media.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <memory>

struct AvPacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct AvFrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct AvCodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct AvBsfFree {
    void operator()(AVBSFContext* b) const { av_bsf_free(&b); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFree>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFree>;
using AvCodecContextPtr = std::unique_ptr<AVCodecContext, AvCodecContextFree>;
using AvBsfPtr = std::unique_ptr<AVBSFContext, AvBsfFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
