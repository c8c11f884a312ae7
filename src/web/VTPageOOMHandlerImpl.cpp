#include "web/VTPageOOMHandlerImpl.h"

#include "base/Log.h"
#include "web/VTPage.h"

VELTO_LOG_MODULE("webapp");

namespace {

constexpr int kFullCollection = 7;

}  // namespace

bool VTPageOOMHandlerImpl::OnPageOOM(VTPage* page) {
    VLOG_OUT("SurfDeck::OnPageOOM(%p)\n", static_cast<void*>(page));
    webview_network_set_enabled(false);
    page->Stop(false);
    webkit_request_gc(kFullCollection);
    return true;
}

bool VTPageOOMHandlerImpl::OnPageOOMChangeURL(VTPage* page) {
    VLOG_OUT("SurfDeck::OnPageOOMChangeURL(%p)\n", static_cast<void*>(page));
    page->Clear();
    webkit_request_gc(kFullCollection);
    webview_network_set_enabled(true);
    return false;
}
