#include "media/FFSample.h"

#include "base/Log.h"
#include "base/ObjectTracer.h"

VELTO_LOG_MODULE("demux")

FFSample::FFSample(const AVStream* stream, AvPacketPtr packet, int64_t startTicks)
    : m_stream(stream), m_packet(std::move(packet)), m_startTicks(startTicks) {
    VT_ASSERT(!!m_stream);
    if (m_packet->buf == nullptr) {
        VLOG_ERR("m_packet.buf == NULL\n");
    }
    ObjectTracer::Instance().TraceNew("FFSample");
}

FFSample::~FFSample() {
    ObjectTracer::Instance().TraceDelete("FFSample");
}

StreamType FFSample::GetStreamType() const {
    switch (m_stream->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            return StreamType::Video;
        case AVMEDIA_TYPE_AUDIO:
            return StreamType::Audio;
        case AVMEDIA_TYPE_SUBTITLE:
            return StreamType::Subtitle;
        default:
            return StreamType::Unknown;
    }
}

int32_t FFSample::GetStreamIndex() const {
    return m_packet->stream_index;
}

int64_t FFSample::GetPosition() const {
    return m_packet->pos;
}

const uint8_t* FFSample::GetData() const {
    return m_packet->data;
}

int32_t FFSample::GetSize() const {
    return m_packet->size < 0 ? 0 : m_packet->size;
}

double FFSample::Seconds(int64_t ticks) const {
    return ticks == AV_NOPTS_VALUE ? 0.0 : double(ticks - m_startTicks) * av_q2d(m_stream->time_base);
}

double FFSample::GetPTS() const {
    return Seconds(m_packet->pts);
}

double FFSample::GetDTS() const {
    return Seconds(m_packet->dts);
}

double FFSample::GetDuration() const {
    return double(m_packet->duration) * av_q2d(m_stream->time_base);
}

bool FFSample::IsKeyFrame() const {
    return (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
}

bool FFSample::IsCorrupt() const {
    return (m_packet->flags & AV_PKT_FLAG_CORRUPT) != 0;
}
