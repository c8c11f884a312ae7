#include "media/DemuxerRegistry.h"

#include <memory>

#include "media/FFDemuxer.h"
#include "media/FFMpegCtx.h"
#include "media/VMDemuxer.h"
#include "media/VMDemuxerManager.h"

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
