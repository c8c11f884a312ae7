#include "media/DemuxerRegistry.h"

#include <memory>

#include "base/Log.h"
#include "media/FFDemuxer.h"
#include "media/FFMpegCtx.h"

VELTO_LOG_MODULE("mmdemux")

namespace {

std::unique_ptr<FFMpegCtx>& Context() {
    static std::unique_ptr<FFMpegCtx> context;
    return context;
}

}  // namespace

void InitDemuxerRegistry() {
    Context().reset();
    Context() = std::make_unique<FFMpegCtx>();
}

void TermDemuxerRegistry() {
    Context().reset();
}

MMDemuxer* CreateDemuxer(MMDemuxerClient* client) {
    return CreateFFDemuxer(client);
}
