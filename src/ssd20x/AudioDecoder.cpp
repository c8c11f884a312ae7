#include "ssd20x/AudioDecoder.h"

#include <cstring>
#include <vector>

#include "base/Log.h"

VELTO_LOG_MODULE("mmplat")

namespace {

constexpr int kOutputRate = 48000;
constexpr AVSampleFormat kOutputFormat = AV_SAMPLE_FMT_S16;

}  // namespace

AudioDecoder::AudioDecoder(const MMAudioCodec& codec) : m_name(codec.codecName), m_picture(av_frame_alloc()) {
    const AVCodec* decoder = avcodec_find_decoder(AVCodecID(codec.codecId));
    if (decoder == nullptr || codec.codecpar == nullptr) {
        VLOG_ERR("find decoder fail!!\n");
        return;
    }
    m_context.reset(avcodec_alloc_context3(decoder));
    if (!m_context || avcodec_parameters_to_context(m_context.get(), codec.codecpar) < 0 ||
        avcodec_open2(m_context.get(), decoder, nullptr) < 0) {
        VLOG_ERR("find decoder fail!!\n");
        m_context.reset();
    }
}

AudioDecoder::~AudioDecoder() {
    av_channel_layout_uninit(&m_inLayout);
}

bool AudioDecoder::EnsureResampler() {
    // A stream may change its rate, sample format or channels at any packet (a transport stream cut
    // together from others does): a resampler made for other pictures would read planes this one lacks.
    const bool same = m_resampler && m_inFormat == m_picture->format && m_inRate == m_picture->sample_rate &&
                      av_channel_layout_compare(&m_inLayout, &m_picture->ch_layout) == 0;
    if (same) {
        return true;
    }
    m_resampler.reset();
    av_channel_layout_uninit(&m_inLayout);
    if (av_channel_layout_copy(&m_inLayout, &m_picture->ch_layout) < 0) {
        return false;
    }
    m_inFormat = m_picture->format;
    m_inRate = m_picture->sample_rate;
    AVChannelLayout in{};
    // A stream that leaves its layout unset plays by its channel count.
    if (m_picture->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || m_picture->ch_layout.nb_channels == 0) {
        av_channel_layout_default(
            &in, m_picture->ch_layout.nb_channels > 0 ? m_picture->ch_layout.nb_channels : 1);
    } else {
        av_channel_layout_copy(&in, &m_picture->ch_layout);
    }
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext* resampler = nullptr;
    const int made =
        swr_alloc_set_opts2(&resampler, &mono, kOutputFormat, kOutputRate, &in,
                            AVSampleFormat(m_picture->format), m_picture->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    m_resampler.reset(resampler);
    if (made < 0 || swr_init(m_resampler.get()) < 0) {
        m_resampler.reset();
        return false;
    }
    return true;
}

bool AudioDecoder::Convert(std::vector<uint8_t>& pcm) {
    if (m_picture->sample_rate <= 0 || m_picture->format < 0) {
        VLOG_OUT("invalid audio frame layout sample_rate and format!\n");
        return false;
    }
    if (!EnsureResampler()) {
        VLOG_ERR("swr_convert() failed\n");
        return false;
    }
    const int64_t count = int64_t(m_picture->nb_samples) * kOutputRate / m_picture->sample_rate + 256;
    const int bytes = av_samples_get_buffer_size(nullptr, 1, int(count), kOutputFormat, 0);
    if (bytes < 0) {
        VLOG_OUT("av_samples_get_buffer_size() failed skip!\n");
        return false;
    }
    const size_t at = pcm.size();
    pcm.resize(at + size_t(bytes));
    uint8_t* out = pcm.data() + at;
    const int converted =
        swr_convert(m_resampler.get(), &out, int(count),
                    const_cast<const uint8_t**>(m_picture->extended_data), m_picture->nb_samples);
    if (converted < 0) {
        VLOG_ERR("swr_convert() failed\n");
        pcm.resize(at);
        return false;
    }
    pcm.resize(at + size_t(converted) * av_get_bytes_per_sample(kOutputFormat));
    return true;
}

bool AudioDecoder::DecodeSample(MMSample* sample, MMFrame*& frame) {
    frame = nullptr;
    if (sample->IsEOS()) {
        frame = CreateEOSFrame();
        return true;
    }
    if (sample->GetStreamType() != StreamType::Audio) {
        VLOG_ERR("is no audio stream!!!!\n");
        return false;
    }
    const int64_t dts = ToMs(sample->GetDTS());
    const int64_t duration = ToMs(sample->GetDuration());
    VLOG_INF("Decode %s sample: PTS(%lld), DTS(%lld), DUR(%lld)\n", "audio",
             (long long)ToMs(sample->GetPTS()), (long long)dts, (long long)duration);
    frame = CreateMediaFrame(StreamType::Audio, dts, duration);
    if (!m_context) {
        return true;
    }
    if (avcodec_send_packet(m_context.get(), sample->GetPacket()) < 0) {
        VLOG_ERR("avcodec_send_packet fail!\n");
        return true;
    }
    // Every picture of the packet plays: some codecs give several for one packet.
    std::vector<uint8_t> pcm;
    while (avcodec_receive_frame(m_context.get(), m_picture.get()) == 0) {
        Convert(pcm);
        av_frame_unref(m_picture.get());
    }
    if (!pcm.empty()) {
        auto* buffer = static_cast<uint8_t*>(av_malloc(pcm.size()));
        if (buffer == nullptr) {
            VLOG_ERR("av_fast_mallocz fail \n");
            return true;
        }
        memcpy(buffer, pcm.data(), pcm.size());
        frame->SetData(buffer, int32_t(pcm.size()));
    }
    return true;
}
