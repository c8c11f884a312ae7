#include "display/DFBLayer.h"

#include "display/DFBResources.h"

DFBLayer::DFBLayer(IDirectFB* dfb, int id) : m_layer(dfb::GetLayer(dfb, id)) {}

DFBLayer::~DFBLayer() {
    if (m_layer && m_saved.flags != DLCONF_NONE) {
        m_layer->SetConfiguration(m_layer.get(), &m_saved);
    }
}

DFBHandle<IDirectFBSurface> DFBLayer::GetSurface() {
    return m_layer ? dfb::GetLayerSurface(m_layer.get()) : DFBHandle<IDirectFBSurface>();
}

std::unique_ptr<DFBLayer> CreateDFBLayer(IDirectFB* dfb, int id, int width, int height, bool strict) {
    auto layer = std::make_unique<DFBLayer>(dfb, id);
    if (!layer->m_layer) {
        return nullptr;
    }
    if (width > 0 && height > 0) {
        if (dfb::ResizeLayer(layer->m_layer.get(), layer->m_saved, width, height)) {
            layer->m_width = width;
            layer->m_height = height;
        } else if (strict) {
            return nullptr;
        } else {
            layer->m_width = layer->m_saved.width;
            layer->m_height = layer->m_saved.height;
        }
    } else {
        layer->m_width = width;
        layer->m_height = height;
    }
    return layer;
}
