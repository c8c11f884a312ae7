// How FFDemuxer chooses its two streams: the largest playable video and audio of its group for progressive
// media; for HLS the best variant within the hardware's limits.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Log.h"
#include "media/FFDemuxer.h"

VELTO_LOG_MODULE("demux")

namespace {

constexpr int32_t kHlsMaxWidth = 1280;
constexpr int32_t kHlsMaxHeight = 720;
constexpr int64_t kHlsMaxBitRate = 8388608;

const char* DescriptorNameOf(const AVStream* stream) {
    const AVCodecDescriptor* d = avcodec_descriptor_get(stream->codecpar->codec_id);
    return d != nullptr ? d->name : nullptr;
}

bool IsHls(const AVFormatContext* context) {
    // Older FFmpeg names the format "hls,applehttp", this one "hls".
    const char* name = context->iformat != nullptr ? context->iformat->name : "";
    return strcmp(name, "hls") == 0 || strcmp(name, "hls,applehttp") == 0;
}

bool FitsHls(const FFStreamSelection& c) {
    return c.width <= kHlsMaxWidth && c.height <= kHlsMaxHeight && c.bitRate <= kHlsMaxBitRate;
}

}  // namespace

bool FFDemuxer::CanPlayCodec(const AVStream* stream) {
    const char* name = DescriptorNameOf(stream);
    return name != nullptr && (client() == nullptr || client()->CanPlayType(name));
}

int FFDemuxer::SelectStream() {
    m_selection = FFStreamSelection{};
    AVFormatContext* context = m_context.get();
    if (context == nullptr || context->nb_streams == 0) {
        VLOG_ERR("Substream is not available\n");
        return kDemuxCorrupt;
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        context->streams[i]->discard = AVDISCARD_ALL;
    }
    if (IsHls(context)) {
        VLOG_OUT("HLS stream found\n");
        SelectHLSStream();
    } else {
        SelectDefaultStream();
    }
    bool any = false;
    for (const int32_t index : {m_selection.video, m_selection.audio}) {
        if (index >= 0) {
            context->streams[index]->discard = AVDISCARD_DEFAULT;
            any = true;
        }
    }
    return any ? kDemuxOk : kDemuxUnsupported;
}

void FFDemuxer::SelectDefaultStream() {
    AVFormatContext* context = m_context.get();
    VLOG_DBG("Select progressive stream:%u\n", context->nb_streams);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* s = context->streams[i];
        const AVCodecParameters* par = s->codecpar;
        if (DescriptorNameOf(s) == nullptr) {
            continue;
        }
        VLOG_DBG("Stream[%u]: Codec(%s), Res(%d * %d), BitRate(%d), Group(%d)\n", i, DescriptorNameOf(s),
                 par->width, par->height, int(par->bit_rate), s->id);
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && CanPlayCodec(s) && par->width >= m_selection.width &&
            par->height >= m_selection.height) {
            m_selection.valid = 1;
            m_selection.group = s->id;
            m_selection.video = int32_t(i);
            m_selection.width = par->width;
            m_selection.height = par->height;
        }
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* s = context->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && CanPlayCodec(s)) {
            m_selection.valid = 1;
            m_selection.audio = int32_t(i);
            if (m_selection.video >= 0 && s->id == m_selection.group) {
                break;
            }
        }
    }
    VLOG_DBG("Selected Video(%d), Audio(%d)\n", m_selection.video, m_selection.audio);
}

void FFDemuxer::SelectHLSStream() {
    AVFormatContext* context = m_context.get();
    VLOG_DBG("Select HLS stream\n");
    std::vector<FFStreamSelection> candidates(context->nb_streams);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* s = context->streams[i];
        const AVCodecParameters* par = s->codecpar;
        const AVDictionaryEntry* variant = av_dict_get(s->metadata, "variant_bitrate", nullptr, 0);
        const int32_t bitRate =
            variant != nullptr ? int32_t(strtol(variant->value, nullptr, 10)) : int32_t(par->bit_rate);
        VLOG_DBG("HLS[%u/%u]: Group(%d) Bitrate(%d), Size(%d * %d)\n", i, context->nb_streams, s->id, bitRate,
                 par->width, par->height);
        if (!CanPlayCodec(s)) {
            continue;
        }
        FFStreamSelection* candidate = nullptr;
        for (auto& c : candidates) {
            if (c.valid && c.group == s->id) {
                candidate = &c;
                break;
            }
        }
        if (candidate == nullptr) {
            for (auto& c : candidates) {
                if (!c.valid) {
                    candidate = &c;
                    c.video = c.audio = -1;
                    break;
                }
            }
        }
        VT_ASSERT(candidate != nullptr);
        candidate->valid = 1;
        candidate->group = s->id;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            candidate->video = int32_t(i);
            candidate->width = par->width;
            candidate->height = par->height;
            candidate->bitRate = bitRate;
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            candidate->audio = int32_t(i);
        }
    }
    const FFStreamSelection* choice = nullptr;
    int32_t width = 0, height = 0;
    for (const auto& c : candidates) {
        if (c.valid && c.video >= 0 && c.audio >= 0 && FitsHls(c) && c.width >= width && c.height >= height) {
            choice = &c;
            width = c.width;
            height = c.height;
        }
    }
    if (choice == nullptr) {
        for (const auto& c : candidates) {
            if (c.valid && c.video >= 0 && FitsHls(c) && c.width >= width && c.height >= height) {
                choice = &c;
                width = c.width;
                height = c.height;
            }
        }
    }
    if (choice == nullptr) {
        for (const auto& c : candidates) {
            if (c.valid && c.audio >= 0 && c.bitRate <= kHlsMaxBitRate) {
                choice = &c;
            }
        }
    }
    if (choice != nullptr) {
        m_selection = *choice;
        VLOG_DBG("Selected Video(%d), Audio(%d)\n", m_selection.video, m_selection.audio);
    }
}
