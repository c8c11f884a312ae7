#pragma once

/// What the application process draws on and reads input from: the only door to DirectFB's main object.
///
/// Every surface answered is new and owned by the caller. Main loop thread only.

#include <memory>

#include "display/DFBContext.h"
#include "display/VTSurface.h"

class DFBSurfaceProvider {
public:
    virtual ~DFBSurfaceProvider() = default;
    virtual DFBContext* GetContext() = 0;
    virtual DFBHandle<IDirectFBEventBuffer> GetInput() = 0;
    /// The full-screen primary surface.
    virtual std::unique_ptr<VTSurface> GetDisplaySurface(int width, int height) = 0;
    /// The surface of layer `id`, resized to the size (or refused when it can't be and `strict`).
    virtual std::unique_ptr<VTSurface> GetDisplaySurface(int id, int width, int height, bool strict) = 0;
    /// The surface of a shown window on layer `id`, the layer at its own resolution.
    virtual std::unique_ptr<VTSurface> GetDisplaySurface(int id, int x, int y, int width, int height,
                                                         bool strict) = 0;
    /// An ARGB surface in video memory.
    virtual std::unique_ptr<VTSurface> CreateMemorySurface(int width, int height) = 0;
    /// An ARGB surface holding the image; null for an empty one.
    virtual std::unique_ptr<VTSurface> LoadBitmap(const Bitmap& bitmap) = 0;
    /// Drops the layer and window behind the display surface, once the surface is gone.
    virtual void CleanDisplaySurfaceContext() = 0;
};

/// A provider over an initialised DirectFB, or null.
std::unique_ptr<DFBSurfaceProvider> CreateSurfaceProvider(int argc, char** argv);
