#include "web/VTLoadingStatus.h"

#include "base/Log.h"

VELTO_LOG_MODULE("vltldr");

VTLoadingStatus::VTLoadingStatus(VTScreen* screen, const VTRect& rect, std::unique_ptr<VTSurface> surface,
                                 uint32_t background, int stackClass)
    : VTWebView("loadstatus", screen, rect, std::move(surface), background, stackClass) {}

void VTLoadingStatus::PaintOnTarget(VTSurface*, VTRegion&) {
    VLOG_ERR("VTLoadingStatus[%s] needs a surface of its own to be painted\n", GetName().c_str());
}

void VTLoadingStatus::CopyToTarget(VTSurface* target, int x, int y, const VTRect& source) {
    VT_ASSERT(Surface());
    Surface()->BlendTo(target, x, y, source);
}

void VTLoadingStatus::OnLoadingStarted() {
    SetScrollbarVisible(false);
}
