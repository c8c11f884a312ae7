#include "media/FFMpegCtx.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/Log.h"
#include "downloader/RemoteFileManager.h"
#include "media/FFHandles.h"

VELTO_LOG_MODULE("ffmpeg")

namespace {

constexpr const char* kLevelNames[] = {"PANIC", "FATAL", "ERROR", "WARNG",
                                       "INFOM", "VBOSE", "DEBUG", "TRACE"};

__attribute__((format(printf, 3, 0))) void AV_LOG(void* object, int level, const char* format, va_list args) {
    if (level > AV_LOG_DEBUG || !VeltoLogModule().IsEnabled(LogLevel::Dbg)) {
        return;
    }
    const char* name = level >= 0 && level / 8 <= 7 ? kLevelNames[level / 8] : "UKNOW";
    char line[1024];
    int prefix = snprintf(line, sizeof(line), "VD[%s|%s]::", "ffmpeg", name);
    prefix = prefix < 0 ? 0 : prefix;
    vsnprintf(line + prefix, sizeof(line) - size_t(prefix), format, args);
    VLOG_DBG("%s", line);  // FFmpeg ends its messages with their line break
}

}  // namespace

FFMpegCtx::FFMpegCtx() {
    VLOG_OUT("FFMpegCtx\n");
    av_log_set_level(AV_LOG_DEBUG);
    av_log_set_callback(&AV_LOG);
    avformat_network_init();
    // Read once in a process, as the demuxer factory reads its own.
    static const bool onDownloader =
        getenv("VELTO_FFMPEG_CURL") != nullptr || getenv("FFMPEG_CURL_IO") != nullptr;
    if (onDownloader) {
        EnsureDownloader();
        VT_ASSERT(RemoteFileManager::Downloader());
    }
}

FFMpegCtx::~FFMpegCtx() {
    avformat_network_deinit();
    av_log_set_callback(&av_log_default_callback);
}
