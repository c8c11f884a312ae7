// gfxaccel: rectangle fills and plain blits of DirectFB on the 2D engine, through MI GFX. Everything it
// declines, DirectFB draws in software.
#include <directfb.h>

extern "C" {
#include <core/gfxcard.h>
#include <core/state.h>
#include <core/surface.h>
#include <core/system.h>
#include <direct/messages.h>
#include <direct/modules.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "mi_gfx.h"

#define GFX_ERR(fmt, ...) printf("[ssd20x err][%s + %04d]:" fmt, __FILE__, __LINE__, ##__VA_ARGS__)

namespace {

constexpr DFBAccelerationMask kAccelerated = DFBAccelerationMask(DFXL_FILLRECTANGLE | DFXL_BLIT);
constexpr uint32_t kOpaque = 0xFF000000;
constexpr int32_t kFixedOne = 0x10000;  // 1.0 in DirectFB's 16.16 matrix entries

struct DriverData {
    void* system;  // the system module's data
};

/// One surface as the engine sees it: where it lies, its size and its row pitch.
struct Surface {
    MI_PHY address = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;
};

struct DeviceData {
    uint32_t color;  // 0xAARRGGBB
    MI_GFX_ColorFmt_e format;
    bool sourceInVideoMemory;
    Surface source;
    Surface destination;
    DFBRegion clip;  // DirectFB leaves clipping to us under DSRO_MATRIX
    bool sourceValid;
    bool destinationValid;
    bool colorValid;
};

bool Accelerated(DFBSurfacePixelFormat format) {
    return format == DSPF_RGB32 || format == DSPF_ARGB;
}

bool IdentityMatrix(const CardState* state) {
    if (!(state->render_options & DSRO_MATRIX)) {
        return true;
    }
    const s32* m = state->matrix;
    return m[0] == kFixedOne && m[1] == 0 && m[2] == 0 && m[3] == 0 && m[4] == kFixedOne && m[5] == 0 &&
           m[6] == 0 && m[7] == 0 && m[8] == kFixedOne;
}

Surface Geometry(const CoreSurface* surface, const CoreSurfaceBufferLock& lock) {
    return {lock.phys, uint32_t(surface->config.size.w), uint32_t(surface->config.size.h), lock.pitch};
}

MI_GFX_Surface_t Record(const Surface& s, MI_GFX_ColorFmt_e format) {
    return {s.address, format, s.width, s.height, s.pitch};
}

// Clips a destination rectangle to the clip region and to the surface; false when nothing is left.
bool ClipToDestination(const DeviceData& dev, DFBRectangle* r) {
    const int x0 = std::max({r->x, dev.clip.x1, 0});
    const int y0 = std::max({r->y, dev.clip.y1, 0});
    const int x1 = std::min({r->x + r->w, dev.clip.x2 + 1, int(dev.destination.width)});
    const int y1 = std::min({r->y + r->h, dev.clip.y2 + 1, int(dev.destination.height)});
    if (x1 <= x0 || y1 <= y0) {
        return false;
    }
    *r = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

int Probe(CoreGraphicsDevice*) {
    return 1;
}

void GetDriverInfo(CoreGraphicsDevice*, GraphicsDriverInfo* info) {
    info->version = {0, 1};
    snprintf(info->name, DFB_GRAPHICS_DRIVER_INFO_NAME_LENGTH, "ssd20x Driver");
    snprintf(info->vendor, DFB_GRAPHICS_DRIVER_INFO_VENDOR_LENGTH, "sigmastar");
    snprintf(info->url, DFB_GRAPHICS_DRIVER_INFO_URL_LENGTH, "%s", GFXACCEL_SUPPLIER_URL);
    snprintf(info->license, DFB_GRAPHICS_DRIVER_INFO_LICENSE_LENGTH, "LGPL");
    info->driver_data_size = sizeof(DriverData);
    info->device_data_size = sizeof(DeviceData);
}

void EngineReset(void*, void*) {
    if (void* memory = dfb_system_video_memory_virtual(0)) {
        memset(memory, 0, dfb_gfxcard_memory_length());
    }
}

DFBResult EngineSync(void*, void*) {
    return DFB_OK;
}  // every operation has waited for the engine

// The engine reads video memory itself and keeps no copy of a source: nothing to flush, and the source
// set-up stays valid, so the next blit from the same source still reaches the engine.
void FlushTextureCache(void*, void*) {}

// Accepts a fill without drawing flags and a blit without blitting flags from a source of the
// destination's format, each only under an identity matrix: the engine copies and fills, nothing more.
void CheckState(void*, void*, CardState* state, DFBAccelerationMask accel) {
    const DFBSurfacePixelFormat format = state->destination->config.format;
    if (!Accelerated(format)) {
        GFX_ERR("Color format [%d],solfware draw!!!\n", int(format));
        return;
    }
    if ((accel & ~kAccelerated) != 0 || !IdentityMatrix(state)) {
        return;
    }
    if (accel == DFXL_FILLRECTANGLE && state->drawingflags == DSDRAW_NOFX) {
        state->accel = DFBAccelerationMask(state->accel | DFXL_FILLRECTANGLE);
    }
    if (accel == DFXL_BLIT && state->blittingflags == DSBLIT_NOFX && state->source != nullptr &&
        state->source->config.format == format) {
        state->accel = DFBAccelerationMask(state->accel | DFXL_BLIT);
    }
}

void SetSource(DeviceData* dev, CardState* state) {
    if (state->src.phys != 0) {
        dev->source = Geometry(state->source, state->src);
        dev->sourceInVideoMemory = true;
    } else {
        if (state->src.addr != nullptr) {
            GFX_ERR("%s:video data is stored in system false!!\n", "ssd20x_set_src");
        } else {
            GFX_ERR("NOT vaild addr !!\n");
        }
        dev->source = Surface{};
        dev->sourceInVideoMemory = false;
    }
    dev->sourceValid = true;
}

void SetState(void*, void* device, GraphicsDeviceFuncs*, CardState* state, DFBAccelerationMask accel) {
    auto* dev = static_cast<DeviceData*>(device);
    const StateModificationFlags modified = state->modified;
    if ((modified & SMF_SOURCE) && state->source != nullptr) {
        dev->sourceValid = false;
    }
    if (modified & SMF_DESTINATION) {
        dev->destinationValid = dev->colorValid = false;
    }
    if (modified & SMF_COLOR) {
        dev->colorValid = false;
    }
    if (!dev->destinationValid) {
        dev->destination = Geometry(state->destination, state->dst);
        if (Accelerated(state->destination->config.format)) {
            dev->format = E_MI_GFX_FMT_ARGB8888;
        } else {
            GFX_ERR("unexpected pixelformat !!! %d \n", int(state->destination->config.format));
        }
        dev->destinationValid = true;
    }
    dev->clip = state->clip;
    if (accel == DFXL_FILLRECTANGLE) {
        if (!dev->colorValid) {
            const DFBColor& c = state->color;
            dev->color = uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
            dev->colorValid = true;
        }
        state->set = DFBAccelerationMask(state->set | DFXL_FILLRECTANGLE);
    } else if (accel == DFXL_BLIT) {
        if (!dev->sourceValid) {
            SetSource(dev, state);
        }
        state->set = DFBAccelerationMask(state->set | DFXL_BLIT);
    } else {
        // direct_messages_error, unless DirectFB's configuration keeps error messages quiet.
        D_ERROR("unexpected drawing/blitting function");
    }
}

bool FillRectangle(void*, void* device, DFBRectangle* rect) {
    auto* dev = static_cast<DeviceData*>(device);
    DFBRectangle r = *rect;
    if (dev->destination.address == 0) {
        return false;
    }
    if (!ClipToDestination(*dev, &r)) {
        return true;  // nothing of it is visible
    }
    const MI_GFX_Surface_t surface = Record(dev->destination, dev->format);
    const MI_GFX_Rect_t area{r.x, r.y, uint32_t(r.w), uint32_t(r.h)};
    MI_U16 fence = 0;
    if (MI_GFX_QuickFill(&surface, &area, dev->color, &fence) != MI_SUCCESS) {
        return false;
    }
    return MI_GFX_WaitAllDone(false, fence) == MI_SUCCESS;
}

bool DrawLine(void*, void*, DFBRegion*) {
    return false;
}

bool Blit(void*, void* device, DFBRectangle* rect, int dx, int dy) {
    auto* dev = static_cast<DeviceData*>(device);
    if (dev->destination.address == 0 || !dev->sourceInVideoMemory) {
        return false;
    }
    DFBRectangle to{dx, dy, rect->w, rect->h};
    if (!ClipToDestination(*dev, &to)) {
        return true;
    }
    const DFBRectangle from{rect->x + (to.x - dx), rect->y + (to.y - dy), to.w, to.h};
    if (from.x < 0 || from.y < 0 || uint32_t(from.x + from.w) > dev->source.width ||
        uint32_t(from.y + from.h) > dev->source.height) {
        return false;  // reaches outside its source: DirectFB's own rules decide what shows
    }
    const MI_GFX_Surface_t source = Record(dev->source, dev->format);
    const MI_GFX_Surface_t destination = Record(dev->destination, dev->format);
    const MI_GFX_Rect_t sourceRect{from.x, from.y, uint32_t(from.w), uint32_t(from.h)};
    const MI_GFX_Rect_t destinationRect{to.x, to.y, uint32_t(to.w), uint32_t(to.h)};
    MI_GFX_Opt_t options{};
    options.stClipRect = destinationRect;
    options.eRopCode = E_MI_GFX_ROP_COPY;
    options.u32GlobalSrcConstColor = kOpaque;
    options.u32GlobalDstConstColor = kOpaque;
    MI_U16 fence = 0;
    if (MI_GFX_BitBlit(&source, &sourceRect, &destination, &destinationRect, &options, &fence) !=
        MI_SUCCESS) {
        return false;
    }
    if (MI_GFX_WaitAllDone(false, fence) != MI_SUCCESS) {
        GFX_ERR("Blit false !!!\n");
        return false;
    }
    return true;
}

DFBResult InitDriver(CoreGraphicsDevice*, GraphicsDeviceFuncs* funcs, void* driver, void*, CoreDFB*) {
    MI_GFX_Open();  // a failure shows in the first fill or blit, which then falls back to software
    static_cast<DriverData*>(driver)->system = dfb_system_data();
    funcs->EngineReset = EngineReset;
    funcs->EngineSync = EngineSync;
    funcs->FlushTextureCache = FlushTextureCache;
    funcs->CheckState = CheckState;
    funcs->SetState = SetState;
    funcs->FillRectangle = FillRectangle;
    funcs->DrawLine = DrawLine;
    funcs->Blit = Blit;
    return DFB_OK;
}

DFBResult InitDevice(CoreGraphicsDevice*, GraphicsDeviceInfo* info, void*, void* device) {
    snprintf(info->name, DFB_GRAPHICS_DEVICE_INFO_NAME_LENGTH, "ssd20x");
    snprintf(info->vendor, DFB_GRAPHICS_DEVICE_INFO_VENDOR_LENGTH, "Sigmastar");
    info->caps.flags = CCF_RENDEROPTS;
    info->caps.accel = kAccelerated;
    info->caps.blitting = DSBLIT_NOFX;
    info->caps.drawing = DSDRAW_NOFX;
    info->limits.surface_byteoffset_alignment = 128;
    info->limits.surface_pixelpitch_alignment = 32;
    static_cast<DeviceData*>(device)->sourceInVideoMemory = false;
    return DFB_OK;
}

void CloseDevice(CoreGraphicsDevice*, void*, void*) {}
void CloseDriver(CoreGraphicsDevice*, void*) {
    MI_GFX_Close();
}

}  // namespace

__attribute__((constructor)) static void RegisterGfxAccel() {
    static GraphicsDriverFuncs funcs = {Probe,      GetDriverInfo, InitDriver,
                                        InitDevice, CloseDevice,   CloseDriver};
    // The ABI version of the headers built against: with any other, DirectFB silently draws in software.
    direct_modules_register(&dfb_graphics_drivers, DFB_GRAPHICS_DRIVER_ABI_VERSION, "ssd20x", &funcs);
}

// DirectFB unloads the drivers it did not choose: their entries must not outlive them.
__attribute__((destructor)) static void UnregisterGfxAccel() {
    direct_modules_unregister(&dfb_graphics_drivers, "ssd20x");
}
