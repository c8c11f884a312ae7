// DirectFB's system module for velto-board: video memory, the panel's screen and its on-screen layer.
#include <cstring>

#include "BoardPool.h"
#include "mi/BoardLink.h"

namespace board {
namespace {

CoreSurfacePool* g_pool = nullptr;  // from Initialize to Shutdown
VideoMode g_mode{};

void GetSystemInfo(CoreSystemInfo* info) {
    info->version = {0, 1};
    info->type = CORE_ANY;
    info->caps = CSCAPS_ACCELERATION;
    snprintf(info->name, DFB_CORE_SYSTEM_INFO_NAME_LENGTH, "Velto board");
    snprintf(info->vendor, DFB_CORE_SYSTEM_INFO_VENDOR_LENGTH, "Velto");
    snprintf(info->license, DFB_CORE_SYSTEM_INFO_LICENSE_LENGTH, "LGPL");
}

DFBResult Initialize(CoreDFB* core, void** data) {
    BoardLink* link = BoardLink::Get();
    if (link == nullptr) {
        D_ERROR("Velto board: no board runs (%s)\n", kSocketPath);
        return DFB_INIT;
    }
    *data = link;
    DFBResult result = dfb_surface_pool_initialize(core, &kBoardPoolFuncs, &g_pool);
    if (result != DFB_OK) {
        return result;
    }
    CoreScreen* screen = dfb_screens_register(nullptr, link, &kBoardScreenFuncs);
    dfb_layers_register(screen, link, &kBoardLayerFuncs);
    return DFB_OK;
}

// Other processes do not join: each process on the board is a DirectFB master of its own.
DFBResult Join(CoreDFB*, void**) {
    return DFB_UNSUPPORTED;
}

DFBResult Shutdown(bool) {
    if (g_pool != nullptr) {
        dfb_surface_pool_destroy(g_pool);
        g_pool = nullptr;
    }
    return DFB_OK;
}

DFBResult Leave(bool) {
    return DFB_OK;
}
DFBResult Unsupported() {
    return DFB_UNSUPPORTED;
}
VideoMode* GetModes() {
    return nullptr;
}

VideoMode* GetCurrentMode() {
    if (BoardLink* link = BoardLink::Get()) {
        g_mode.xres = int(link->panelWidth());
        g_mode.yres = int(link->panelHeight());
        g_mode.bpp = 32;
    }
    return &g_mode;
}

DFBResult ThreadInit() {
    return DFB_OK;
}

// Meta+Escape would end the whole process group; the board's remote has no such key.
bool InputFilter(CoreInputDevice*, DFBInputEvent* event) {
    return event->type == DIET_KEYPRESS && event->key_symbol == DIKS_ESCAPE && (event->modifiers & DIMM_META);
}

volatile void* MapMmio(unsigned int, int) {
    return nullptr;
}
void UnmapMmio(volatile void*, int) {}
int GetAccelerator() {
    return 0;
}
unsigned long VideoMemoryPhysical(unsigned int offset) {
    return kVideoMemoryPhysical + offset;
}
void* VideoMemoryVirtual(unsigned int offset) {
    BoardLink* link = BoardLink::Get();
    return link == nullptr ? nullptr : link->videoMemory() + offset;
}
unsigned int VideoRamLength() {
    return kVideoMemorySize;
}
unsigned long AuxMemoryPhysical(unsigned int) {
    return 0;
}
void* AuxMemoryVirtual(unsigned int) {
    return nullptr;
}
unsigned int AuxRamLength() {
    return 0;
}
void GetBusId(int* bus, int* dev, int* func) {
    *bus = *dev = *func = 0;
}
void GetDeviceId(unsigned int* vendor, unsigned int* device) {
    *vendor = *device = 0;
}
int SurfaceDataSize() {
    return 0;
}
void SurfaceData(CoreSurface*, void*) {}

CoreSystemFuncs MakeFuncs() {
    CoreSystemFuncs f{};
    f.GetSystemInfo = GetSystemInfo;
    f.Initialize = Initialize;
    f.Join = Join;
    f.Shutdown = Shutdown;
    f.Leave = Leave;
    f.Suspend = Unsupported;
    f.Resume = Unsupported;
    f.GetModes = GetModes;
    f.GetCurrentMode = GetCurrentMode;
    f.ThreadInit = ThreadInit;
    f.InputFilter = InputFilter;
    f.MapMMIO = MapMmio;
    f.UnmapMMIO = UnmapMmio;
    f.GetAccelerator = GetAccelerator;
    f.VideoMemoryPhysical = VideoMemoryPhysical;
    f.VideoMemoryVirtual = VideoMemoryVirtual;
    f.VideoRamLength = VideoRamLength;
    f.AuxMemoryPhysical = AuxMemoryPhysical;
    f.AuxMemoryVirtual = AuxMemoryVirtual;
    f.AuxRamLength = AuxRamLength;
    f.GetBusID = GetBusId;
    f.GetDeviceID = GetDeviceId;
    f.SurfaceDataSize = SurfaceDataSize;
    f.SurfaceDataInit = SurfaceData;
    f.SurfaceDataDestroy = SurfaceData;
    return f;
}

}  // namespace
}  // namespace board

// DirectFB finds the module by this name in its systems/ folder: system=veltoboard.
__attribute__((constructor)) static void RegisterBoardSystem() {
    static CoreSystemFuncs funcs = board::MakeFuncs();
    direct_modules_register(&dfb_core_systems, DFB_CORE_SYSTEM_ABI_VERSION, "veltoboard", &funcs);
}

__attribute__((destructor)) static void UnregisterBoardSystem() {
    direct_modules_unregister(&dfb_core_systems, "veltoboard");
}
