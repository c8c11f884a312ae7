#pragma once

/// The DirectFB calls behind the surface provider: layers, windows, surfaces and the input buffer. Each
/// failure is logged and answered with null or false. Main loop thread only.
///
/// Every surface made here is cleared to transparent black, draws with DSRO_MATRIX and blits plainly
/// (DSBLIT_NOFX) until an operation asks for blending.

#include "display/DFBHandle.h"

namespace dfb {

DFBHandle<IDirectFBDisplayLayer> GetLayer(IDirectFB* dfb, int id);
/// Takes the layer's configuration into `saved`, then gives it the size: the layer needs the
/// administrative cooperative level for that, which this takes.
bool ResizeLayer(IDirectFBDisplayLayer* layer, DFBDisplayLayerConfig& saved, int width, int height);
/// A hidden alpha window of the layer's format; a window larger than the layer is made after a warning.
DFBHandle<IDirectFBWindow> CreateWindow(IDirectFBDisplayLayer* layer, int x, int y, int width, int height);
/// The full-screen primary surface.
DFBHandle<IDirectFBSurface> GetSurface(IDirectFB* dfb, int width, int height);
DFBHandle<IDirectFBSurface> CreateMemorySurface(IDirectFB* dfb, int width, int height,
                                                DFBSurfacePixelFormat format);
/// The surface of a layer, prepared as above.
DFBHandle<IDirectFBSurface> GetLayerSurface(IDirectFBDisplayLayer* layer);
/// One buffer for the events of every input device, focused window or not.
DFBHandle<IDirectFBEventBuffer> GetInput(IDirectFB* dfb);

}  // namespace dfb
