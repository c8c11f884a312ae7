#include "media/MMDemuxSource.h"

#include <unistd.h>

#include "base/Log.h"
#include "media/MMSampleCorrupt.h"

VELTO_LOG_MODULE("sinksrc")

namespace {

constexpr useconds_t kCancelledNap = 10000;

}  // namespace

bool MMDemuxSource::Read(MMSample** out) {
    VLOG_DBG("Read.\n");
    const int result = m_demuxer->Read(out);
    if (result == kDemuxOk || result == kDemuxEnd) {
        VLOG_DBG("OK\n");
        return true;
    }
    if (result == kDemuxCancelled) {
        VT_ASSERT(*out == nullptr);
        VLOG_ERR("Cancellled\n");
        usleep(kCancelledNap);
        *out = new MMSampleCorrupt;
        return true;
    }
    VLOG_ERR("Error:%d\n", result);
    return false;
}

bool MMDemuxSource::Seek(double target) {
    const int result = m_demuxer->Seek(target);
    return result == kDemuxOk || result == kDemuxEnd || result == kDemuxCancelled;
}

bool MMDemuxSource::SetInterrupt(bool on) {
    m_demuxer->SetInterrupt(on);
    return true;
}
