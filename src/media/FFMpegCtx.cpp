#include "media/FFMpegCtx.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/Log.h"
#include "downloader/RemoteFileManager.h"
#include "media/FFHandles.h"

VELTO_LOG_MODULE("ffmpeg")

namespace {

void LogBridge(void* object, int level, const char* format, va_list args) {
    if (level > av_log_get_level()) {
        return;
    }
    char text[1024];
    vsnprintf(text, sizeof(text), format, args);
    const AVClass* avClass = object != nullptr ? *static_cast<AVClass**>(object) : nullptr;
    const char* className = avClass != nullptr ? avClass->class_name : "";
    const char* item = avClass != nullptr ? avClass->item_name(object) : "";
    if (level <= AV_LOG_ERROR) {
        VLOG_ERR("VD[%s|%s]::%s", className, item, text);
    } else if (level <= AV_LOG_WARNING) {
        VLOG_WRN("VD[%s|%s]::%s", className, item, text);
    } else {
        VLOG_DBG("VD[%s|%s]::%s", className, item, text);
    }
}

}  // namespace

FFMpegCtx::FFMpegCtx() {
    av_log_set_level(AV_LOG_WARNING);
    av_log_set_callback(&LogBridge);
    avformat_network_init();
    if (getenv("VELTO_FFMPEG_CURL") != nullptr || getenv("FFMPEG_CURL_IO") != nullptr) {
        EnsureDownloader();
    }
}

FFMpegCtx::~FFMpegCtx() {
    avformat_network_deinit();
    av_log_set_callback(&av_log_default_callback);
}
