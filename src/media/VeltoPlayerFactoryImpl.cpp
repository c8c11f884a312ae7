#include "media/VeltoPlayerFactoryImpl.h"

#include <strings.h>

#include <algorithm>
#include <memory>

#include "media/VideoPlayer.h"
#include "media/VideoResourceManager.h"

namespace {

constexpr const char* kMimeTypes[] = {"application/ogg",
                                      "application/vnd.apple.mpegurl",
                                      "application/vnd.rn-realmedia",
                                      "application/x-3gp",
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
                                      "video/x-vcd"};
static_assert(sizeof(kMimeTypes) / sizeof(kMimeTypes[0]) == 86);

VeltoPlayerFactoryImpl g_factory;

// A manager still present at exit goes as TermVideoPlayback would take it.
struct ManagerHolder {
    std::unique_ptr<VideoResourceManager> manager;
    ~ManagerHolder() {
        manager.reset();
        VideoResourceManager::SetInstance(nullptr);
    }
};
ManagerHolder g_holder;

}  // namespace

void VeltoPlayerFactoryImpl::GetSupportedTypes(std::vector<std::string>& types) {
    types.insert(types.end(), std::begin(kMimeTypes), std::end(kMimeTypes));
}

bool VeltoPlayerFactoryImpl::PlaysType(const std::string& mime) {
    return std::any_of(std::begin(kMimeTypes), std::end(kMimeTypes),
                       [&](const char* type) { return strcasecmp(type, mime.c_str()) == 0; });
}

VeltoPlayer* VeltoPlayerFactoryImpl::CreatePlayer(VeltoClient* client) {
    return new VideoPlayer(client);
}

VeltoPlayerFactory* GetPlayerFactory() {
    return &g_factory;
}

void InitVideoPlayback() {
    if (VideoResourceManager::Instance() == nullptr) {
        g_holder.manager = std::make_unique<VideoResourceManager>();
        VideoResourceManager::SetInstance(g_holder.manager.get());
    }
    InstallVeltoPlayerFactory(GetPlayerFactory());
}

void TermVideoPlayback() {
    g_holder.manager.reset();
    VideoResourceManager::SetInstance(nullptr);
}
