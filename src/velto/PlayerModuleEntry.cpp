// The entry of the player module; built into the module only.
#include "media/DemuxerRegistry.h"
#include "media/VeltoPlayerFactoryImpl.h"
#include "velto/PlayerModule.h"

namespace {

VeltoPlayerFactory* Start() {
    InitDemuxerRegistry();
    InitVideoPlayback();
    return GetPlayerFactory();
}

void Stop() {
    TermVideoPlayback();
    TermDemuxerRegistry();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const PlayerModuleEntry VeltoPlayerModule = {Start, Stop};
