#pragma once

/// Owning wrappers of the FFmpeg handles of media.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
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
struct AvFormatClose {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct AvBsfFree {
    void operator()(AVBSFContext* b) const { av_bsf_free(&b); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFree>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFree>;
using AvCodecContextPtr = std::unique_ptr<AVCodecContext, AvCodecContextFree>;
using AvFormatPtr = std::unique_ptr<AVFormatContext, AvFormatClose>;
using AvBsfPtr = std::unique_ptr<AVBSFContext, AvBsfFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;

/// Options for a call that takes them by address, uses up those it knows and leaves the others.
class AvOptions {
public:
    AvOptions() = default;
    ~AvOptions() { av_dict_free(&m_options); }
    AvOptions(const AvOptions&) = delete;
    AvOptions& operator=(const AvOptions&) = delete;

    void Set(const char* key, const char* value) { av_dict_set(&m_options, key, value, 0); }
    AVDictionary** Address() { return &m_options; }

private:
    AVDictionary* m_options = nullptr;
};
