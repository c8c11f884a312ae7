#include <cstdlib>
#include <cstring>

#include "ssd20x/AudioDecoder.h"
#include "ssd20x/FFMPEGVideoDecoder.h"
#include "ssd20x/MMFrameDcod.h"
#include "ssd20x/VideoDecoder.h"

namespace {

constexpr const char* kVideoNames[] = {"vp8", "vp9", "h264", "mpeg4", "hevc", "video/x-h264+annex_b"};
constexpr const char* kAudioNames[] = {"mp3", "aac", "ac3", "eac3", "vorbis", "audio/x-aac+adts"};

template <size_t N>
bool Listed(const char* name, const char* const (&names)[N]) {
    for (const char* candidate : names) {
        if (strcmp(candidate, name) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

MMFrameDcod* CreateFrameDecoder(const char* name, int64_t frameDuration, const void* codec) {
    if (name == nullptr || codec == nullptr) {
        return nullptr;
    }
    if (Listed(name, kVideoNames)) {
        const auto& video = *static_cast<const MMVideoCodec*>(codec);
        if (getenv("USE_FFMPEG_DECODER") != nullptr) {
            return new FFMPEGVideoDecoder(video);
        }
        return new VideoDecoder(video);
    }
    if (Listed(name, kAudioNames)) {
        return new AudioDecoder(*static_cast<const MMAudioCodec*>(codec));
    }
    return nullptr;
}
