#include "ssd20x/MMFrame.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

MMFrame::MMFrame(MediaType type, FrameKind kind, int64_t pts, int64_t duration)
    : m_type(type), m_kind(kind), m_pts(pts), m_duration(duration) {}

MMFrame::~MMFrame() {
    if (m_lost) {
        m_lost();
    }
    av_free(m_pcm);
    av_frame_free(&m_picture);
}

const char* MMFrame::GetName() const {
    switch (m_type) {
        case MediaType::Video:
            return "Video";
        case MediaType::Audio:
            return "Audio";
        default:
            return "EOS";
    }
}

void MMFrame::SetData(uint8_t* pcm, int32_t size) {
    av_free(m_pcm);
    m_pcm = pcm;
    m_pcmSize = size;
}

void MMFrame::SetAVFrame(AVFrame* picture) {
    av_frame_free(&m_picture);
    m_picture = picture;
}

MMFrame* CreateMediaFrame(StreamType type, int64_t pts, int64_t duration) {
    switch (type) {
        case StreamType::Video:
            return new MMFrame(MediaType::Video, FrameKind::Data, pts, duration);
        case StreamType::Audio:
            return new MMFrame(MediaType::Audio, FrameKind::Data, pts, duration);
        default:
            return nullptr;
    }
}

MMFrame* CreateDummyFrame(StreamType type, int64_t pts, int64_t duration, bool decoderBreak,
                          bool streamBreak) {
    MMFrame* frame = nullptr;
    switch (type) {
        case StreamType::Video:
            frame = new MMFrame(MediaType::Video, FrameKind::Placeholder, pts, duration);
            break;
        case StreamType::Audio:
            frame = new MMFrame(MediaType::Audio, FrameKind::Placeholder, pts, duration);
            break;
        default:
            return nullptr;
    }
    frame->SetDecoderBreak(decoderBreak);
    frame->SetStreamBreak(streamBreak);
    return frame;
}

MMFrame* CreateEOSFrame() {
    MMFrame* frame = new MMFrame(MediaType::EndOfStream, FrameKind::EndOfStream, -1, -1);
    frame->SetStreamBreak(true);
    return frame;
}
