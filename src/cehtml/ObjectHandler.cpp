#include "cehtml/ObjectHandler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/Log.h"
#include "base/Paths.h"
#include "cehtml/AirPlayer.h"
#include "cehtml/CachePlugin.h"
#include "cehtml/HomePagePlugin.h"
#include "cehtml/Mantis838.h"
#include "cehtml/OipfDrmAgent.h"
#include "cehtml/VideoOnDemand.h"

VELTO_LOG_MODULE("cehtml");

namespace {

using GetPluginFunction = VJSObject* (*)(const char* type, PluginClient* client);

constexpr const char* kDefaultPlugin = "lib/libveltoplugin.so";

// The types answered with the audio-video object, in the order they are compared.
constexpr const char* kMediaTypes[] = {
    "application/ogg",
    "application/vnd.apple.mpegurl",
    "application/vnd.ms-sstr+xml",
    "application/vnd.rn-realmedia",
    "application/x-3gp",
    "application/x-netcast-av",
    "application/x-pn-realaudio",
    "audio/3gpp",
    "audio/aac",
    "audio/flac",
    "audio/iLBC-sh",
    "audio/midi",
    "audio/mobile-xmf",
    "audio/mp1",
    "audio/mp2",
    "audio/mp3",
    "audio/mp4",
    "audio/mpeg",
    "audio/ogg",
    "audio/opus",
    "audio/qcelp",
    "audio/riff-midi",
    "audio/speex",
    "audio/wav",
    "audio/webm",
    "audio/x-ac3",
    "audio/x-aiff",
    "audio/x-amr-nb-sh",
    "audio/x-amr-wb-sh",
    "audio/x-au",
    "audio/x-ay",
    "audio/x-celt",
    "audio/x-dts",
    "audio/x-flac",
    "audio/x-gbs",
    "audio/x-gsm",
    "audio/x-gym",
    "audio/x-imelody",
    "audio/x-ircam",
    "audio/x-kss",
    "audio/x-m4a",
    "audio/x-mod",
    "audio/x-mp3",
    "audio/x-mpeg",
    "audio/x-musepack",
    "audio/x-nist",
    "audio/x-nsf",
    "audio/x-paris",
    "audio/x-sap",
    "audio/x-sbc",
    "audio/x-sds",
    "audio/x-shorten",
    "audio/x-sid",
    "audio/x-spc",
    "audio/x-speex",
    "audio/x-svx",
    "audio/x-ttafile",
    "audio/x-vgm",
    "audio/x-voc",
    "audio/x-vorbis+ogg",
    "audio/x-w64",
    "audio/x-wav",
    "audio/x-wavpack",
    "audio/x-wavpack-correction",
    "video/3gpp",
    "video/mj2",
    "video/mp4",
    "video/mpeg4",
    "video/mpeg",
    "video/mpegts",
    "video/ogg",
    "video/quicktime",
    "video/vivo",
    "video/webm",
    "video/x-cdxa",
    "video/x-dirac",
    "video/x-dv",
    "video/x-fli",
    "video/x-flv",
    "video/x-h263",
    "video/x-ivf",
    "video/x-m4v",
    "video/x-matroska",
    "video/x-mng",
    "video/x-ms-asf",
    "video/x-msvideo",
    "video/x-mve",
    "video/x-nuv",
    "video/x-vcd",
};
static_assert(std::size(kMediaTypes) == 89);

bool IsMediaType(const char* type) {
    return std::any_of(std::begin(kMediaTypes), std::end(kMediaTypes),
                       [type](const char* media) { return strcmp(media, type) == 0; });
}

}  // namespace

std::string ObjectHandler::PluginPath() {
    if (const char* path = getenv("VELTO_PLUGIN_PATCH")) {
        return path;
    }
    // <prefix>/bin/veltoapp -> <prefix>/lib/libveltoplugin.so
    const std::string path = ProgramPrefixPath(kDefaultPlugin);
    return path.empty() ? kDefaultPlugin : path;
}

ObjectHandler::ObjectHandler() {
    const std::string path = PluginPath();
    m_library.reset(dlopen(path.c_str(), RTLD_LAZY));
    if (!m_library) {
        VLOG_OUT("Open Customer Plugin lib [%s] fail!\n", path.c_str());
    }
}

ObjectHandler::~ObjectHandler() = default;

VJSObject* ObjectHandler::ResolveObject(webview_t* context, const char* type) {
    VLOG_DBG("ResolveObject(%s)\n", type != nullptr ? type : "");
    if (type == nullptr) {
        return nullptr;
    }
    if (IsMediaType(type)) {
        return std::make_unique<VideoOnDemand>(context).release();
    }
    if (strcmp(type, "velto/mantis-838") == 0) {
        return std::make_unique<Mantis838>().release();
    }
    if (strcmp(type, "velto/airplay") == 0) {
        return static_cast<VJSVisualObject*>(std::make_unique<AirPlayer>().release());
    }
    if (strcmp(type, "velto/cache") == 0) {
        return std::make_unique<CachePlugin>().release();
    }
    if (strcmp(type, "velto/home") == 0) {
        VLOG_DBG("HomePagePlugin\n");
        return std::make_unique<HomePagePlugin>().release();
    }
    if (strcmp(type, "application/oipfDrmAgent") == 0 || strcmp(type, "application/oipfdrmagent") == 0) {
        VLOG_DBG("OipfDrmAgent\n");
        return std::make_unique<OipfDrmAgent>(context).release();
    }
    if (m_library) {
        auto getPlugin = reinterpret_cast<GetPluginFunction>(dlsym(m_library.get(), "GetPlugin"));
        if (getPlugin != nullptr) {
            return getPlugin(type, this);
        }
    }
    return nullptr;
}

bool ObjectHandler::PostTask(VeltoTask* task) {
    m_messages.PostMsg(task);
    return true;
}

ObjectHandler* GetObjectHandler() {
    static ObjectHandler handler;
    return &handler;
}
