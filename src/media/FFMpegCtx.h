#pragma once

/// FFmpeg's set-up for the process: its log lines go to ours, its network layer is up, and with
/// VELTO_FFMPEG_CURL or FFMPEG_CURL_IO the download engine's thread runs. Undone when destroyed.
class FFMpegCtx {
public:
    FFMpegCtx();
    ~FFMpegCtx();
    FFMpegCtx(const FFMpegCtx&) = delete;
    FFMpegCtx& operator=(const FFMpegCtx&) = delete;
};
