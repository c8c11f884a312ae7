#include "media/FFDemuxer.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/Log.h"
#include "device/VeltoNetworkMonitor.h"
#include "downloader/DLDHttpResponse.h"
#include "media/FFCURLDemuxer.h"
#include "media/FFSample.h"
#include "media/MMSampleCorrupt.h"
#include "media/MMSampleEOS.h"
#include "media/VeltoPlayerFactoryImpl.h"

VELTO_LOG_MODULE("demux")

namespace {

bool NetworkCheckEnabled() {
    static const bool enabled = getenv("VELTO_PLAYER_CHECK_NETWORK_CONNECTION") != nullptr;
    return enabled;
}

int32_t FrameDuration(const AVStream* stream) {
    const AVRational rate = stream->avg_frame_rate;
    return rate.num >= 1 && rate.den >= 1 ? int32_t(1000LL * rate.den / rate.num) : 0;
}

std::string DescriptorName(AVCodecID id) {
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(id);
    return descriptor != nullptr ? descriptor->name : "";
}

void AVStreamToVideoCodec(const AVStream* s, MMVideoCodec* video) {
    video->codecId = s->codecpar->codec_id;
    video->bitRate = int32_t(s->codecpar->bit_rate);
    video->width = s->codecpar->width;
    video->height = s->codecpar->height;
    video->frameDuration = FrameDuration(s);
    video->codecpar = s->codecpar;
    video->codecName = DescriptorName(s->codecpar->codec_id);
    VLOG_DBG("Video Codec[%s|%x]: frame_duration:%d, bitrate:%d width:%d, height:%d\n",
             video->codecName.c_str(), unsigned(video->codecId), video->frameDuration, video->bitRate,
             video->width, video->height);
}

void AVStreamToAudioCodec(const AVStream* s, MMAudioCodec* audio) {
    audio->codecId = s->codecpar->codec_id;
    audio->bitRate = int32_t(s->codecpar->bit_rate);
    audio->sampleRate = s->codecpar->sample_rate;
    audio->channels = s->codecpar->ch_layout.nb_channels;
    audio->frameDuration = FrameDuration(s);
    audio->codecpar = s->codecpar;
    audio->codecName = DescriptorName(s->codecpar->codec_id);
    char format[64] = {};
    const AVSampleFormat sampleFormat = AVSampleFormat(s->codecpar->format);
    if (sampleFormat != AV_SAMPLE_FMT_NONE) {
        av_get_sample_fmt_string(format, sizeof(format), sampleFormat);
    }
    audio->sampleFormat = format;
    VLOG_DBG(
        "Audio Codec[%s|%x]: frame_duration:%d, bitrate:%d, sample_rate:%d, channels:%d, sample_fmt:\"%s\"\n",
        audio->codecName.c_str(), unsigned(audio->codecId), audio->frameDuration, audio->bitRate,
        audio->sampleRate, audio->channels, audio->sampleFormat.c_str());
}

// A seek that lands past its key frame moves back by this much at first, in microseconds, twice as far
// each further time; a key frame within the reach after the target counts as reached.
constexpr int64_t kSeekStepBack = 500000;
constexpr int64_t kKeyFrameReach = 1000000;
constexpr int64_t kFarthestSeek = int64_t{1} << 60;  // microseconds, far past any content's end

}  // namespace

MMDemuxer* CreateFFDemuxer(MMDemuxerClient* client) {
    static const bool curl = getenv("VELTO_FFMPEG_CURL") != nullptr;
    if (curl) {
        return new FFCURLDemuxer(client);
    }
    return new FFDemuxer(client);
}

FFDemuxer::FFDemuxer(MMDemuxerClient* client) : MMDemuxer(client) {
    VLOG_DBG("this(%p)\n", static_cast<void*>(this));
}

FFDemuxer::~FFDemuxer() {
    VLOG_DBG("this(%p)\n", static_cast<void*>(this));
    CloseNow();
}

AvFormatPtr FFDemuxer::AllocateContext(const char* url) {
    return AvFormatPtr(avformat_alloc_context());
}

void FFDemuxer::DestroyContext(AvFormatPtr context) {
    context.reset();
}

int FFDemuxer::demux_interrupt_cb(void* opaque) {
    auto* self = static_cast<FFDemuxer*>(opaque);
    if (self != nullptr && self->Cancel()) {
        VLOG_OUT("Interrupt: I/O operation is to be cancelled\n");
        return 1;
    }
    return 0;
}

bool FFDemuxer::Cancel() {
    const bool lost = NetworkCheckEnabled() && !VeltoNetworkMonitor::Instance().IsConnected();
    const bool asked = client() != nullptr && client()->IsCancelled();
    return m_cancelRequested.load() || asked || lost;
}

int FFDemuxer::PerformIO(const FFIOAction& action) {
    VLOG_LOG("Perform IO: %s\n", action.name);
    VT_AutoLock lock(m_action);
    m_pending = true;
    const int result = action.call();
    m_pending = false;
    m_action.Broadcast();
    return result;
}

int FFDemuxer::OpenSourceIO(AVFormatContext* context, AVIOContext** io, const char* url, int flags,
                            AVDictionary** options) {
    auto* self = static_cast<FFDemuxer*>(context->opaque);
    const int result = self->m_defaultIoOpen(context, io, url, flags, options);
    if (result >= 0 && io == &context->pb && *io != nullptr) {  // the source itself, not what it names
        uint8_t* type = nullptr;
        if (av_opt_get(*io, "mime_type", AV_OPT_SEARCH_CHILDREN, &type) >= 0 && type != nullptr) {
            self->m_servedType = DLDHttpResponse::MediaType(reinterpret_cast<const char*>(type));
            av_free(type);
        }
    }
    return result;
}

// Bytes that no format recognises, served under a type that names no media of ours: the format isn't
// supported, rather than the content corrupt.
int FFDemuxer::UnrecognisedResult() const {
    constexpr const char* kGenericTypes[] = {"application/octet-stream", "binary/octet-stream"};
    if (m_servedType.empty() || VeltoPlayerFactoryImpl::PlaysType(m_servedType) ||
        std::find(std::begin(kGenericTypes), std::end(kGenericTypes), m_servedType) !=
            std::end(kGenericTypes)) {
        return kDemuxCorrupt;
    }
    VLOG_ERR("The format of %s is not supported\n", m_servedType.c_str());
    return kDemuxUnsupported;
}

bool FFDemuxer::IsCancelledExit(int result) const {
    return result == AVERROR_EXIT ||
           (m_context != nullptr && m_context->pb != nullptr && m_context->pb->error == AVERROR_EXIT);
}

int FFDemuxer::Open(const char* url) {
    VT_ASSERT(m_context == nullptr);
    VLOG_DBG("Open: %s\n", url);
    m_context = AllocateContext(url);
    if (m_context == nullptr) {
        if (Cancel()) {  // an open of the resource that a stop cut short
            VLOG_WRN("Canceled open url: %s\n", url);
            return kDemuxCancelled;
        }
        VLOG_ERR("OOM \n");
        return kDemuxNoContext;
    }
    m_closed = false;
    m_context->interrupt_callback = {&FFDemuxer::demux_interrupt_cb, this};
    if (m_context->pb == nullptr) {
        m_servedType.clear();
        m_defaultIoOpen = m_context->io_open;
        m_context->opaque = this;
        m_context->io_open = &FFDemuxer::OpenSourceIO;
    }
    // FFmpeg's own HTTP would name itself: a server that checks the agent must see the page's.
    AvOptions options;
    const std::string agent = client() != nullptr ? client()->GetUserAgent() : std::string();
    if (!agent.empty()) {
        options.Set("user_agent", agent.c_str());
    }
    // FFmpeg frees the context and clears the pointer when the open fails.
    AVFormatContext* opening = m_context.release();
    int result = PerformIO({"avformat_open_input",
                            [&] { return avformat_open_input(&opening, url, nullptr, options.Address()); }});
    m_context.reset(opening);
    if (result < 0) {
        m_closed = true;
        if (result == AVERROR_EXIT) {
            VLOG_WRN("Canceled open url: %s\n", url);
            return kDemuxCancelled;
        }
        // Bytes that no format recognises came from the source; any other error is the source's own.
        VLOG_ERR("Failed(%d) to open url: %s\n", result, url);
        return result == AVERROR_INVALIDDATA ? UnrecognisedResult() : kDemuxFailed;
    }
    result = PerformIO(
        {"avformat_find_stream_info", [&] { return avformat_find_stream_info(m_context.get(), nullptr); }});
    if (result < 0) {
        if (IsCancelledExit(result)) {
            VLOG_WRN("Canceled open url: %s\n", url);
            return kDemuxCancelled;
        }
        VLOG_ERR("Could not find codec parameters: %s\n", url);
        return kDemuxCorrupt;
    }
    m_seenDts.assign(m_context->nb_streams, false);
    m_firstRead = true;
    const int selected = SelectStream();
    if (selected == kDemuxOk && m_selection.video >= 0 && getenv("USE_FFMPEG_DECODER") == nullptr) {
        const AVStream* video = m_context->streams[m_selection.video];
        const AVBitStreamFilter* annexB = av_bsf_get_by_name("h264_mp4toannexb");
        AVBSFContext* filter = nullptr;
        // Only MP4-style H.264 (with an avcC record) needs rewriting; Annex B passes as it is.
        if (video->codecpar->codec_id == AV_CODEC_ID_H264 && video->codecpar->extradata_size > 0 &&
            video->codecpar->extradata[0] == 1 && annexB != nullptr && av_bsf_alloc(annexB, &filter) == 0) {
            m_filter.reset(filter);
            avcodec_parameters_copy(m_filter->par_in, video->codecpar);
            m_filter->time_base_in = video->time_base;
            if (av_bsf_init(m_filter.get()) < 0) {
                m_filter.reset();
            }
        }
    }
    return selected;
}

int64_t FFDemuxer::StartTicks(const AVStream* stream) const {
    // MPEG-TS and HLS don't start at 0: positions count from the container's start.
    if (m_context->start_time == AV_NOPTS_VALUE) {
        return 0;
    }
    return av_rescale_q(m_context->start_time, AV_TIME_BASE_Q, stream->time_base);
}

MMSample* FFDemuxer::MakeSample(AVStream* stream, AvPacketPtr packet) {
    return new FFSample(stream, std::move(packet), StartTicks(stream));
}

int FFDemuxer::Read(MMSample** out) {
    VT_ASSERT(*out == nullptr);
    if (m_closed) {
        VLOG_DBG("Ignore read action in case of stream closed\n");
        return kDemuxCancelled;
    }
    if (m_firstRead) {
        m_firstRead = false;
        if (m_selection.valid && m_selection.audio >= 0) {
            AVStream* audio = m_context->streams[m_selection.audio];
            const AVCodecParameters* par = audio->codecpar;
            if (par->codec_id == AV_CODEC_ID_VORBIS && par->extradata_size > 0) {
                VLOG_DBG("Pack VORBIS config data as 1st sample\n");
                AvPacketPtr packet(av_packet_alloc());
                if (packet && av_new_packet(packet.get(), par->extradata_size) == 0) {
                    memcpy(packet->data, par->extradata, size_t(par->extradata_size));
                    packet->stream_index = m_selection.audio;
                    *out = MakeSample(audio, std::move(packet));
                    return kDemuxOk;
                }
                VLOG_ERR("OOM:Failed to create new AVPacket with size:%d\n", par->extradata_size);
            }
        }
    }
    return ReadPacket(out);
}

void FFDemuxer::ClearCancelledIO() {
    // FFmpeg keeps a cancelled transfer's error and end flag for good: the next action after a cancel
    // that is over starts afresh.
    AVIOContext* pb = m_context != nullptr ? m_context->pb : nullptr;
    if (pb != nullptr && pb->error == AVERROR_EXIT && !Cancel()) {
        pb->error = 0;
        pb->eof_reached = 0;
    }
}

int FFDemuxer::ReadPacket(MMSample** out) {
    ClearCancelledIO();
    AvPacketPtr packet(av_packet_alloc());
    const int result =
        PerformIO({"av_read_frame", [&] { return av_read_frame(m_context.get(), packet.get()); }});
    if (result < 0) {
        const AVIOContext* pb = m_context->pb;
        VLOG_ERR("Read failed with error code: 0x%x, %d ,eof_reached %d\uFF0Cerror %d\n", unsigned(result),
                 result, pb != nullptr ? pb->eof_reached : 0, pb != nullptr ? pb->error : 0);
        VLOG_ERR("AVERROR_INVALIDDATA %d\n", AVERROR_INVALIDDATA);
        VLOG_ERR("AVERROR_EXIT %d\n", AVERROR_EXIT);
        VLOG_ERR("AVERROR_EOF %d\n", AVERROR_EOF);
        if (result == AVERROR_INVALIDDATA) {
            VLOG_OUT("IO error!\n");
            return pb != nullptr && pb->error == AVERROR_EXIT ? kDemuxCancelled : kDemuxFailed;
        }
        if (result == AVERROR_EOF && (pb == nullptr || pb->error == 0 || pb->error == AVERROR_EOF)) {
            VLOG_OUT("EOS reached\n");
            *out = new MMSampleEOS;
            return kDemuxEnd;
        }
        if (IsCancelledExit(result)) {
            VLOG_OUT("IO(C) Canceled\n");
            return kDemuxCancelled;
        }
        // A failed transfer is an error, never an end; so is a failure that FFmpeg gives no meaning to,
        // which would come back on every read.
        VLOG_OUT("IO error(%d), pb-error(%d)\n", result, pb != nullptr ? pb->error : 0);
        return kDemuxFailed;
    }
    AVStream* stream = m_context->streams[packet->stream_index];
    // FFmpeg adds the streams that the content names later as they come, and reads them: only the two
    // chosen at the open, which the decoders are set up for, are handed out.
    if (packet->stream_index != m_selection.video && packet->stream_index != m_selection.audio) {
        VLOG_LOG("Skip packet from discard stream[%d]\n", packet->stream_index);
        stream->discard = AVDISCARD_ALL;
        *out = new MMSampleCorrupt;
        return kDemuxOk;
    }
    if (packet->dts != AV_NOPTS_VALUE) {
        m_seenDts[size_t(packet->stream_index)] = true;
    } else if (packet->pts != AV_NOPTS_VALUE && !m_seenDts[size_t(packet->stream_index)]) {
        // Matroska gives the first packets of H.264, the key frame among them, a pts alone; dropping
        // them would lose the picture until the next key frame.
        packet->dts = packet->pts;
    }
    if (packet->pts == AV_NOPTS_VALUE || packet->dts == AV_NOPTS_VALUE) {
        VLOG_DBG("Skip packet with invalid PTS/DTS value from stream[%d]\n", packet->stream_index);
        *out = new MMSampleCorrupt;
        return kDemuxOk;
    }
    if (packet->stream_index != m_selection.video && m_soundFrom != AV_NOPTS_VALUE) {
        if (av_rescale_q(packet->pts, stream->time_base, AV_TIME_BASE_Q) < m_soundFrom) {
            // Read only because the seek moved back for the video's key frame.
            *out = new MMSampleCorrupt;
            return kDemuxOk;
        }
        m_soundFrom = AV_NOPTS_VALUE;
    }
    if (packet->stream_index == m_selection.video && m_awaitKey) {
        if ((packet->flags & AV_PKT_FLAG_KEY) == 0) {
            // A seek can land between key frames: what follows refers to pictures the decoder never had.
            *out = new MMSampleCorrupt;
            return kDemuxOk;
        }
        m_awaitKey = false;
    }
    VLOG_LOG("Got packet from stream[%d]\n", packet->stream_index);
    if (m_filter && packet->stream_index == m_selection.video) {
        FilterPacket(stream, packet.get());
    }
    *out = MakeSample(stream, std::move(packet));
    return kDemuxOk;
}

void FFDemuxer::FilterPacket(AVStream* stream, AVPacket* packet) {
    AvPacketPtr input(av_packet_clone(packet));
    if (!input || av_bsf_send_packet(m_filter.get(), input.get()) < 0) {
        return;
    }
    AvPacketPtr output(av_packet_alloc());
    if (av_bsf_receive_packet(m_filter.get(), output.get()) == 0) {
        av_packet_unref(packet);
        av_packet_move_ref(packet, output.get());
    }
    // The filter gives one packet for one: drain whatever it still holds so that it never backs up.
    while (av_bsf_receive_packet(m_filter.get(), output.get()) == 0) {
        av_packet_unref(output.get());
    }
}

int FFDemuxer::Seek(double target) {
    if (m_closed) {
        return kDemuxCancelled;
    }
    VLOG_DBG("Seek(%f)\n", target);
    ClearCancelledIO();
    // A page's number and the content's start, whatever they are: a target before the start is the start,
    // and one past any content's end stays past it, in a range where the sums below hold.
    const int64_t start = m_context->start_time != AV_NOPTS_VALUE
                              ? std::clamp<int64_t>(m_context->start_time, -kFarthestSeek, kFarthestSeek)
                              : 0;
    const double reach = std::isnan(target) ? 0.0 : std::clamp(target, 0.0, double(kFarthestSeek));
    const int64_t wanted = int64_t(reach) + start;
    int64_t ts = wanted;
    const auto seekTo = [&] {
        return PerformIO(
            {"av_seek_frame", [&] { return av_seek_frame(m_context.get(), -1, ts, AVSEEK_FLAG_BACKWARD); }});
    };
    int result = seekTo();
    // A container without an index is searched by time stamps, and the landing can be past the key frame
    // that the target's pictures need: then the video would start at a later key frame, or never when
    // none follows. Such a landing moves back, further each time, until a key frame comes close enough
    // after it, or the landing is the start. Looking reads on, so the landing kept is sought once more.
    // The sound before the target that such a landing brings is not handed out.
    for (int64_t back = kSeekStepBack; result >= 0 && m_selection.video >= 0 && ts > start; back *= 2) {
        const bool reached = ReachesKeyFrame(wanted + kKeyFrameReach);
        if (!reached) {
            ts = std::max(start, wanted - back);
            VLOG_DBG("Seek(%f) lands past its key frame: from %f\n", target, double(ts - start));
        }
        result = seekTo();
        if (reached) {
            break;
        }
    }
    if (result >= 0) {
        if (m_filter) {
            av_bsf_flush(m_filter.get());
        }
        m_awaitKey = m_selection.video >= 0;
        m_soundFrom = ts != wanted ? wanted : AV_NOPTS_VALUE;
        VLOG_DBG("Seek(%f) OK\n", target);
        return kDemuxOk;
    }
    if (IsCancelledExit(result)) {
        VLOG_WRN("Canceled seek: %f\n", target);
        return kDemuxCancelled;
    }
    VLOG_ERR("Failed seek to: %f\n", target);
    return kDemuxNoStream;
}

bool FFDemuxer::ReachesKeyFrame(int64_t limit) {
    AvPacketPtr packet(av_packet_alloc());
    for (;;) {
        if (PerformIO({"av_read_frame", [&] { return av_read_frame(m_context.get(), packet.get()); }}) < 0) {
            return false;
        }
        if (packet->stream_index == m_selection.video) {
            const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (time != AV_NOPTS_VALUE) {
                const AVStream* stream = m_context->streams[packet->stream_index];
                if (av_rescale_q(time, stream->time_base, AV_TIME_BASE_Q) > limit) {
                    return false;
                }
                if ((packet->flags & AV_PKT_FLAG_KEY) != 0) {
                    return true;
                }
            }
        }
        av_packet_unref(packet.get());
    }
}

int FFDemuxer::GetMeta(int32_t* width, int32_t* height, double* duration, bool* hasVideo, bool* hasAudio,
                       bool* seekable) {
    if (m_closed) {
        return kDemuxCancelled;
    }
    if (!m_selection.valid) {
        return kDemuxNoStream;
    }
    *duration =
        m_context->duration == AV_NOPTS_VALUE ? std::nan("") : double(m_context->duration) / AV_TIME_BASE;
    *seekable = m_context->pb != nullptr && m_context->pb->seekable != 0;
    *width = m_selection.width;
    *height = m_selection.height;
    *hasVideo = m_selection.video >= 0;
    *hasAudio = m_selection.audio >= 0;
    VLOG_OUT("META: w(%d), h(%d), d(%f), v(%d), a(%d), s(%d)\n", *width, *height, *duration, *hasVideo,
             *hasAudio, *seekable);
    return kDemuxOk;
}

int FFDemuxer::GetCodec(MMAudioCodec* audio, MMVideoCodec* video) {
    if (m_closed) {
        return kDemuxCancelled;
    }
    if (!m_selection.valid) {
        return kDemuxNoStream;
    }
    if (m_selection.video >= 0) {
        AVStreamToVideoCodec(m_context->streams[m_selection.video], video);
    }
    if (m_selection.audio >= 0) {
        AVStreamToAudioCodec(m_context->streams[m_selection.audio], audio);
    }
    VLOG_DBG("GetCodec: Video[%d]:(%s), Audio[%d]:(%s)\n", m_selection.video, video->codecName.c_str(),
             m_selection.audio, audio->codecName.c_str());
    return kDemuxOk;
}

int FFDemuxer::CancelAction() {
    VLOG_DBG("Cancel current pending action\n");
    m_cancelRequested = true;
    {
        VT_AutoLock lock(m_action);
        while (m_pending) {
            m_action.Wait(nullptr);
        }
    }
    m_cancelRequested = false;
    VLOG_DBG("Cancelled\n");
    return 0;
}

void FFDemuxer::CloseNow() {
    CancelAction();
    ReleaseContext();
}

void FFDemuxer::ReleaseContext() {
    m_filter.reset();
    if (m_context != nullptr) {
        DestroyContext(std::move(m_context));
    }
    m_closed = true;
}

int FFDemuxer::Close() {
    VLOG_DBG("Stop[1]: Cancel pending action\n");
    CancelAction();
    VLOG_DBG("Stop[2]: Destory context\n");
    ReleaseContext();
    VLOG_DBG("Stop[3]: Done\n");
    return 0;
}
