#include <time.h>

#include <cstring>

#include "BoardPool.h"
#include "mi/BoardLink.h"

namespace board {
namespace {

constexpr int64_t kRefreshNs = 1000000000 / kRefreshRate;

// Tells the board what the layer shows now; `flip` counts it as an update of the layer.
void Show(const CoreSurfaceBufferLock& lock, CoreSurface* surface, bool flip) {
    BoardLink* link = BoardLink::Get();
    if (link == nullptr) {
        return;
    }
    Request request{};
    request.op = Op::ShowLayer;
    request.a[0] = int32_t(lock.offset);
    request.a[1] = surface->config.size.w;
    request.a[2] = surface->config.size.h;
    request.a[3] = int32_t(lock.pitch);
    request.a[4] = int32_t(surface->config.format);
    request.a[5] = (surface->config.caps & DSCAPS_PREMULTIPLIED) != 0;
    request.a[6] = flip;
    Reply reply{};
    link->Call(request, &reply);
}

DFBResult InitScreen(CoreScreen*, CoreGraphicsDevice*, void*, void*, DFBScreenDescription* desc) {
    desc->caps = DSCCAPS_NONE;
    snprintf(desc->name, DFB_SCREEN_DESC_NAME_LENGTH, "Board panel");
    return DFB_OK;
}

DFBResult WaitVSync(CoreScreen*, void*, void*) {
    WaitForRefresh();
    return DFB_OK;
}

DFBResult GetScreenSize(CoreScreen*, void*, void*, int* width, int* height) {
    BoardLink* link = BoardLink::Get();
    if (link == nullptr) {
        return DFB_INIT;
    }
    *width = int(link->panelWidth());
    *height = int(link->panelHeight());
    return DFB_OK;
}

int NoData() {
    return 0;
}

DFBResult InitLayer(CoreLayer*, void*, void*, DFBDisplayLayerDescription* desc, DFBDisplayLayerConfig* config,
                    DFBColorAdjustment*) {
    BoardLink* link = BoardLink::Get();
    if (link == nullptr) {
        return DFB_INIT;
    }
    desc->type = DLTF_GRAPHICS;
    desc->caps = DFBDisplayLayerCapabilities(DLCAPS_SURFACE | DLCAPS_ALPHACHANNEL);
    snprintf(desc->name, DFB_DISPLAY_LAYER_DESC_NAME_LENGTH, "On-screen layer");
    config->flags = DFBDisplayLayerConfigFlags(DLCONF_WIDTH | DLCONF_HEIGHT | DLCONF_PIXELFORMAT |
                                               DLCONF_BUFFERMODE | DLCONF_OPTIONS);
    config->width = int(link->panelWidth());
    config->height = int(link->panelHeight());
    config->pixelformat = DSPF_ARGB;
    config->buffermode = DLBM_FRONTONLY;
    config->options = DLOP_ALPHACHANNEL;
    return DFB_OK;
}

DFBResult TestRegion(CoreLayer*, void*, void*, CoreLayerRegionConfig* config,
                     CoreLayerRegionConfigFlags* failed) {
    int fails = CLRCF_NONE;
    if (config->format != DSPF_ARGB && config->format != DSPF_RGB32) {
        fails |= CLRCF_FORMAT;
    }
    if (config->width <= 0 || config->width > int(kMaxPanelWidth)) {
        fails |= CLRCF_WIDTH;
    }
    if (config->height <= 0 || config->height > int(kMaxPanelHeight)) {
        fails |= CLRCF_HEIGHT;
    }
    if (failed != nullptr) {
        *failed = CoreLayerRegionConfigFlags(fails);
    }
    return fails == CLRCF_NONE ? DFB_OK : DFB_UNSUPPORTED;
}

DFBResult AddRegion(CoreLayer*, void*, void*, void*, CoreLayerRegionConfig*) {
    return DFB_OK;
}

DFBResult SetRegion(CoreLayer*, void*, void*, void*, CoreLayerRegionConfig*, CoreLayerRegionConfigFlags,
                    CoreSurface* surface, CorePalette*, CoreSurfaceBufferLock* lock, CoreSurfaceBufferLock*) {
    if (surface != nullptr && lock != nullptr) {
        Show(*lock, surface, false);
    }
    return DFB_OK;
}

DFBResult RemoveRegion(CoreLayer*, void*, void*, void*) {
    if (BoardLink* link = BoardLink::Get()) {
        Request request{};
        request.op = Op::HideLayer;
        Reply reply{};
        link->Call(request, &reply);
    }
    return DFB_OK;
}

// A flip never waits for the refresh by itself: pace it here, as the panel would.
DFBResult FlipRegion(CoreLayer*, void*, void*, void*, CoreSurface* surface, DFBSurfaceFlipFlags,
                     const DFBRegion*, CoreSurfaceBufferLock* lock, const DFBRegion*,
                     CoreSurfaceBufferLock*) {
    Show(*lock, surface, true);
    dfb_surface_flip(surface, false);
    WaitForRefresh();
    return DFB_OK;
}

// A front-only layer is scanned out as it is drawn: an update shows at the next refresh without waiting
// for it, and the drawing thread goes on.
DFBResult UpdateRegion(CoreLayer*, void*, void*, void*, CoreSurface* surface, const DFBRegion*,
                       CoreSurfaceBufferLock* lock, const DFBRegion*, CoreSurfaceBufferLock*) {
    Show(*lock, surface, true);
    return DFB_OK;
}

ScreenFuncs MakeScreenFuncs() {
    ScreenFuncs f{};
    f.InitScreen = InitScreen;
    f.WaitVSync = WaitVSync;
    f.GetScreenSize = GetScreenSize;
    return f;
}

DisplayLayerFuncs MakeLayerFuncs() {
    DisplayLayerFuncs f{};
    f.LayerDataSize = NoData;
    f.RegionDataSize = NoData;
    f.InitLayer = InitLayer;
    f.TestRegion = TestRegion;
    f.AddRegion = AddRegion;
    f.SetRegion = SetRegion;
    f.RemoveRegion = RemoveRegion;
    f.FlipRegion = FlipRegion;
    f.UpdateRegion = UpdateRegion;
    return f;
}

}  // namespace

void WaitForRefresh() {
    // The panel refreshes on a fixed grid from the clock's origin; the next tick is the wait's end.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t ns = int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
    const int64_t next = (ns / kRefreshNs + 1) * kRefreshNs;
    timespec until{time_t(next / 1000000000), long(next % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

const ScreenFuncs kBoardScreenFuncs = MakeScreenFuncs();
const DisplayLayerFuncs kBoardLayerFuncs = MakeLayerFuncs();

}  // namespace board
