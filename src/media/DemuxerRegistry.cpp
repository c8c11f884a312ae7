#include "media/DemuxerRegistry.h"

#include <memory>

#include "base/Log.h"
#include "media/FFDemuxer.h"
#include "media/FFMpegCtx.h"
#include "media/VMDemuxer.h"
#include "media/VMDemuxerManager.h"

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
    if (IsVMDemuxEnabled()) {
        static AdaptiveDemuxerFactory adaptive;
        static DefaultDemuxerFactory fallback;
        VMDemuxerManager::Instance().Register(&adaptive, 0);
        VMDemuxerManager::Instance().Register(&fallback, 1);
    }
}

void TermDemuxerRegistry() {
    Context().reset();
}

MMDemuxer* CreateDemuxer(MMDemuxerClient* client) {
    if (IsVMDemuxEnabled()) {
        return new VMDemuxer(client);
    }
    return CreateFFDemuxer(client);
}
