#include "display/DFBResources.h"

#include "base/Log.h"

VELTO_LOG_MODULE("dfb");

namespace dfb {
namespace {

// The messages of one kind of surface preparation.
struct PrepareMessages {
    const char* clear;
    const char* size;
    const char* created;
};

DFBHandle<IDirectFBSurface> Prepare(DFBHandle<IDirectFBSurface> surface, const PrepareMessages& messages) {
    IDirectFBSurface* s = surface.get();
    if (s->Clear(s, 0, 0, 0, 0) != DFB_OK) {
        VLOG_ERR("%s\n", messages.clear);
        return {};
    }
    if (s->SetRenderOptions(s, DSRO_MATRIX) != DFB_OK) {
        VLOG_ERR("Failed to SetRenderOptions(DSRO_MATRIX)\n");
        return {};
    }
    if (s->SetBlittingFlags(s, DSBLIT_NOFX) != DFB_OK) {
        VLOG_ERR("Failed to SetBlittingFlags(DSBLIT_NOFX)\n");
        return {};
    }
    int width = 0;
    int height = 0;
    if (s->GetSize(s, &width, &height) != DFB_OK) {
        VLOG_ERR("%s\n", messages.size);
        return {};
    }
    VLOG_DBG("%s size[%d * %d]\n", messages.created, width, height);
    return surface;
}

DFBHandle<IDirectFBSurface> MakeSurface(IDirectFB* dfb, DFBSurfaceCapabilities caps, int width, int height,
                                        DFBSurfacePixelFormat format, const char* failure) {
    DFBSurfaceDescription description{};
    description.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT |
                                                                DSDESC_PIXELFORMAT);
    description.caps = caps;
    description.width = width;
    description.height = height;
    description.pixelformat = format;
    DFBHandle<IDirectFBSurface> surface;
    if (dfb->CreateSurface(dfb, &description, surface.Out()) != DFB_OK) {
        VLOG_ERR("%s\n", failure);
        return {};
    }
    return surface;
}

}  // namespace

DFBHandle<IDirectFBDisplayLayer> GetLayer(IDirectFB* dfb, int id) {
    DFBHandle<IDirectFBDisplayLayer> layer;
    if (dfb->GetDisplayLayer(dfb, static_cast<DFBDisplayLayerID>(id), layer.Out()) != DFB_OK) {
        VLOG_ERR("Failed to get display layer with id:%d\n", id);
        return {};
    }
    VLOG_DBG("Get Layer %p from id:%d\n", static_cast<void*>(layer.get()), id);
    return layer;
}

bool ResizeLayer(IDirectFBDisplayLayer* layer, DFBDisplayLayerConfig& saved, int width, int height) {
    saved = DFBDisplayLayerConfig{};
    if (layer->GetConfiguration(layer, &saved) != DFB_OK) {
        VLOG_ERR("Failed to get layer configuration from %p\n", static_cast<void*>(layer));
        saved = DFBDisplayLayerConfig{};
        return false;
    }
    VLOG_DBG("Original Layer resolution is %dW * %dH\n", saved.width, saved.height);
    if (saved.width == width && saved.height == height) {
        return true;
    }
    DFBDisplayLayerConfig wanted = saved;
    wanted.flags = static_cast<DFBDisplayLayerConfigFlags>(wanted.flags | DLCONF_WIDTH | DLCONF_HEIGHT);
    wanted.width = width;
    wanted.height = height;
    DFBDisplayLayerConfigFlags failed = DLCONF_NONE;
    if (layer->TestConfiguration(layer, &wanted, &failed) != DFB_OK) {
        VLOG_ERR("Target surface does not support changing resolution to %dW * %dH\n", width, height);
        return false;
    }
    if (layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE) != DFB_OK ||
        layer->SetConfiguration(layer, &wanted) != DFB_OK) {
        VLOG_ERR("Failed to resize layer: %p to [%dW * %dH]\n", static_cast<void*>(layer), width, height);
        return false;
    }
    VLOG_DBG("Changing Layer resolution to %dW * %dH\n", width, height);
    return true;
}

DFBHandle<IDirectFBWindow> CreateWindow(IDirectFBDisplayLayer* layer, int x, int y, int width, int height) {
    if (width < 0 || height < 0) {
        VLOG_ERR("Invalid window resolution %dW * %dH\n", width, height);
        return {};
    }
    DFBDisplayLayerConfig config{};
    if (layer->GetConfiguration(layer, &config) != DFB_OK) {
        VLOG_ERR("Failed to get layer configuration from %p\n", static_cast<void*>(layer));
        return {};
    }
    if (config.width < width || config.height < height) {
        VLOG_WRN("Window size [%dW * %dH] is greater than layer resolution [%dW * %dH]\n", width, height,
                 config.width, config.height);
    }
    DFBWindowDescription description{};
    description.flags =
        static_cast<DFBWindowDescriptionFlags>(DWDESC_CAPS | DWDESC_WIDTH | DWDESC_HEIGHT | DWDESC_POSX |
                                               DWDESC_POSY | DWDESC_SURFACE_CAPS | DWDESC_OPTIONS);
    description.caps = DWCAPS_ALPHACHANNEL;
    description.width = width;
    description.height = height;
    description.posx = x;
    description.posy = y;
    description.surface_caps = static_cast<DFBSurfaceCapabilities>(DSCAPS_VIDEOONLY | DSCAPS_PREMULTIPLIED);
    description.options = static_cast<DFBWindowOptions>(
        DWOP_ALPHACHANNEL | DWOP_KEEP_POSITION | DWOP_KEEP_SIZE | DWOP_KEEP_STACKING | DWOP_INDESTRUCTIBLE);
    DFBHandle<IDirectFBWindow> window;
    if (layer->CreateWindow(layer, &description, window.Out()) != DFB_OK) {
        VLOG_ERR("Failed to create window on layer: %p\n", static_cast<void*>(layer));
        return {};
    }
    VLOG_DBG("Create DirectFB Window %p on Layer %p\n", static_cast<void*>(window.get()),
             static_cast<void*>(layer));
    return window;
}

DFBHandle<IDirectFBSurface> GetSurface(IDirectFB* dfb, int width, int height) {
    if (dfb->SetCooperativeLevel(dfb, DFSCL_FULLSCREEN) != DFB_OK) {
        VLOG_ERR("Failed to SetCooperativeLevel(DFSCL_FULLSCREEN)\n");
        return {};
    }
    DFBHandle<IDirectFBSurface> surface =
        MakeSurface(dfb, DSCAPS_PRIMARY, width, height, DSPF_ARGB, "Failed to Create Display Surface)");
    if (!surface) {
        return {};
    }
    return Prepare(std::move(surface), {"Failed to clear display surface", "Failed to Get surface size",
                                        "Created DFB display surface"});
}

DFBHandle<IDirectFBSurface> CreateMemorySurface(IDirectFB* dfb, int width, int height,
                                                DFBSurfacePixelFormat format) {
    DFBHandle<IDirectFBSurface> surface =
        MakeSurface(dfb, DSCAPS_VIDEOONLY, width, height, format, "Failed to Create Memory Surface)");
    if (!surface) {
        return {};
    }
    return Prepare(std::move(surface), {"Failed to clear memory surface", "Failed to Get surface size",
                                        "Created DFB memory surface"});
}

DFBHandle<IDirectFBSurface> GetLayerSurface(IDirectFBDisplayLayer* layer) {
    DFBHandle<IDirectFBSurface> surface;
    if (layer->GetSurface(layer, surface.Out()) != DFB_OK) {
        VLOG_ERR("Failed to get surface from layer[%p]\n", static_cast<void*>(layer));
        return {};
    }
    return Prepare(std::move(surface),
                   {"Failed to clear surface", "Failed to Get size", "Created DFB memory"});
}

DFBHandle<IDirectFBEventBuffer> GetInput(IDirectFB* dfb) {
    DFBHandle<IDirectFBEventBuffer> buffer;
    if (dfb->CreateInputEventBuffer(dfb, DICAPS_ALL, DFB_TRUE, buffer.Out()) != DFB_OK) {
        VLOG_ERR("Failed to Create DFB input buffer\n");
        return {};
    }
    VLOG_DBG("Create DFB input buffer %p\n", static_cast<void*>(buffer.get()));
    return buffer;
}

}  // namespace dfb
