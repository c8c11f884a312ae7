// The player's two pipelines, from the demuxer to the buffer and from the buffer to the decoder: their
// making, start, seek and end, and the playback steps over them, all on the runner thread.
#include <cstdlib>

#include "base/Log.h"
#include "media/MMPlayer.h"

VELTO_LOG_MODULE("player")

namespace {

bool Enable4K() {
    static const bool enabled = getenv("VELTO_PLAYER_ENABLE_4K") != nullptr;
    return enabled;
}

VeltoLoadFailure LoadFailureOf(int opened) {
    switch (opened) {
        case kDemuxCorrupt:
        case kDemuxNoStream:
            return VeltoLoadFailure::Corrupt;
        case kDemuxUnsupported:
            return VeltoLoadFailure::Unsupported;
        default:
            return VeltoLoadFailure::CannotConnect;
    }
}

}  // namespace

bool MMPlayer::EnsureDemuxerPipeline() {
    if (m_dmx_pipeline) {
        return false;
    }
    m_dmx_source = std::make_unique<MMDemuxSource>(m_demuxer.get());
    m_dmx_pipeline =
        std::make_unique<MMPipeline>(this, m_dmx_source.get(), static_cast<ESSink*>(&m_buffer), "buffer");
    return true;
}

bool MMPlayer::EnsureDecoderPipeline() {
    if (m_dec_pipeline) {
        return false;
    }
    m_dec_sink = std::make_unique<MMDecoderSink>(m_decoder.get());
    m_dec_pipeline =
        std::make_unique<MMPipeline>(this, static_cast<ESSource*>(&m_buffer), m_dec_sink.get(), "injector");
    return true;
}

void MMPlayer::DemuxerPipelineStart() {
    VT_ASSERT(m_demuxer.get());
    if (EnsureDemuxerPipeline()) {
        m_dmx_pipeline->Run();
    }
}

void MMPlayer::DemuxerPipelineStop() {
    if (m_dmx_pipeline) {
        m_dmx_pipeline->MarkDestory();
    }
    ++m_abort_count;
    m_dmx_pipeline.reset();
    m_dmx_source.reset();
    m_buffer.Flush();
    --m_abort_count;
}

bool MMPlayer::DemuxerPipelineSeek(double microseconds) {
    VT_ASSERT(m_demuxer.get());
    DemuxerPipelineStop();
    m_seeking = true;
    if (m_demuxer->Seek(microseconds) != kDemuxOk) {
        VLOG_ERR("Seek to %f ---> Failed\n", microseconds);
        m_seeking = false;
        m_client->notifyNetworkError();
        return false;
    }
    VLOG_DBG("Seek to %f ---> OK\n", microseconds);
    DemuxerPipelineStart();
    return true;
}

void MMPlayer::DecoderPipelineStart() {
    EnsureDecoderPipeline();
    m_dec_pipeline->Run();
}

void MMPlayer::DecoderPipelinePause() {
    if (m_dec_pipeline) {
        m_dec_pipeline->Pause();
    }
}

void MMPlayer::DecoderPipelineResume() {
    if (EnsureDecoderPipeline()) {
        m_dec_pipeline->Run();
    } else {
        m_dec_pipeline->Resume();
    }
}

void MMPlayer::DecoderPipelineStop() {
    m_dec_pipeline.reset();
    m_dec_sink.reset();
}

bool MMPlayer::DoLoadURL(const std::string& url) {
    VT_ASSERT(m_cur_state == STATE_STOP);
    DemuxerPipelineStop();
    return DemuxerOpen(url);
}

bool MMPlayer::DemuxerOpen(const std::string& url) {
    m_width = m_height = 0;
    m_duration = 0;
    m_has_video = m_has_audio = m_seekable = false;
    ++m_abort_count;
    m_demuxer.reset();
    --m_abort_count;
    m_demuxer.reset(m_parts.demuxer(this));
    if (!m_demuxer) {
        VLOG_ERR("OOM\n");
        return false;
    }
    const int opened = m_demuxer->Open(url.c_str());
    if (opened == kDemuxCancelled) {
        VLOG_WRN("Cancel opening stream\n");
        m_demuxer.reset();
        return false;
    }
    if (opened != kDemuxOk) {
        VLOG_ERR("Failed(%d) to open stream\n", opened);
        m_demuxer.reset();
        m_client->notifyLoadFailed(LoadFailureOf(opened));
        return false;
    }
    m_url = url;
    int32_t width = 0, height = 0;
    double duration = 0;
    const int meta = m_demuxer->GetMeta(&width, &height, &duration, &m_has_video, &m_has_audio, &m_seekable);
    if (meta != kDemuxOk) {
        VLOG_ERR("Failed(%d) to get metadata\n", meta);
        m_client->notifyLoadFailed(VeltoLoadFailure::Corrupt);
        return false;
    }
    m_width = width;
    m_height = height;
    m_duration = duration;
    if (!Enable4K() && (width > 1920 || height > 1080)) {
        VLOG_ERR("This device does not support video playback(>1080p) due to memory constraint\n");
        m_client->notifyLoadFailed(VeltoLoadFailure::Unsupported);
        return false;
    }
    SetCurState("loading", STATE_LOADING);
    m_client->notifyMetaReady(width, height, duration, m_has_video, m_has_audio);
    return true;
}

bool MMPlayer::DecoderInit() {
    VT_ASSERT(m_demuxer.get());
    VT_ASSERT(!m_decoder.get());
    MMAudioCodec audio;
    MMVideoCodec video;
    if (m_demuxer->GetCodec(&audio, &video) != kDemuxOk) {
        m_client->notifyDecoderError();
        VLOG_ERR("Failed to init decoder\n");
        return false;
    }
    m_decoder.reset(m_parts.decoder(this));
    if (!m_decoder) {
        VLOG_ERR("Failed to create decoder\n");
        m_client->notifyDecoderError();
        return false;
    }
    VLOG_DBG("Create decoder[%p]\n", static_cast<void*>(m_decoder.get()));
    if (!m_decoder->Init(audio, video)) {
        // Not set up, it would refuse every call: a later play makes a new one.
        VLOG_ERR("Failed to init decoder\n");
        m_decoder.reset();
        return false;
    }
    m_decoder->SetWindow(m_window[0], m_window[1], m_window[2], m_window[3]);
    return true;
}

void MMPlayer::StartPlayback() {
    if (m_decoder || DecoderInit()) {
        m_decoder->Play();
        DecoderPipelineStart();
        SetCurState("playing", STATE_PLAY);
    } else {
        VLOG_ERR("Failed to init decoder\n");
    }
}

void MMPlayer::PausePlayback() {
    VT_ASSERT(m_cur_state == STATE_PLAY);
    m_decoder->Pause();
    DecoderPipelinePause();
    DisableReportPosition();
    SetCurState("pausing", STATE_PAUSE);
}

void MMPlayer::ResumePlayback() {
    VT_ASSERT(m_cur_state == STATE_PAUSE);
    if (!m_decoder->Resume()) {
        m_decoder->Play();
    }
    DecoderPipelineResume();
    SetCurState("resuming", STATE_PLAY);
    m_buffering = false;
    m_underrunWatched = false;
}

void MMPlayer::StopPlayback() {
    m_showingPicture = false;
    DecoderPipelineStop();
    DemuxerPipelineStop();
    if (m_decoder) {
        m_decoder->Stop();
        m_decoder->Term();
        m_decoder.reset();
    }
    SetCurState("stopping", STATE_STOP);
    DisableReportPosition();
    // A stopped player waits for nothing: no speed label to repaint, no network to watch.
    m_buffering = false;
    m_underrunWatched = false;
    m_net_lost_ticks = 0;
    m_net_connected = true;
}
