#pragma once

/// A display layer, put back as it was found when this goes.

#include <memory>

#include "display/DFBHandle.h"

class DFBLayer {
public:
    DFBLayer(IDirectFB* dfb, int id);
    virtual ~DFBLayer();
    DFBLayer(const DFBLayer&) = delete;
    DFBLayer& operator=(const DFBLayer&) = delete;

    IDirectFBDisplayLayer* GetLayer() const { return m_layer.get(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    /// A new reference to the layer's surface, cleared and prepared for drawing; null on failure.
    DFBHandle<IDirectFBSurface> GetSurface();

private:
    friend std::unique_ptr<DFBLayer> CreateDFBLayer(IDirectFB* dfb, int id, int width, int height,
                                                    bool strict);

    int m_width = 0;
    int m_height = 0;
    DFBHandle<IDirectFBDisplayLayer> m_layer;
    DFBDisplayLayerConfig m_saved{};  // as the first resize found it; DLCONF_NONE until then
};

/// The layer `id`, resized to `width` x `height` when both are positive. A size the layer can't take gives
/// null when `strict`, else the layer at its own resolution.
std::unique_ptr<DFBLayer> CreateDFBLayer(IDirectFB* dfb, int id, int width, int height, bool strict);
