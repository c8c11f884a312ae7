#include "display/DFBSurfaceProviderImpl.h"

#include "base/Log.h"
#include "display/DFBResources.h"
#include "display/DFBSurface.h"

VELTO_LOG_MODULE("dfb");

namespace {

std::unique_ptr<VTSurface> Wrap(DFBHandle<IDirectFBSurface> surface) {
    return surface ? std::make_unique<DFBSurface>(surface.release()) : nullptr;
}

}  // namespace

DFBSurfaceProviderImpl::~DFBSurfaceProviderImpl() {
    m_window.reset();
    m_layer.reset();
    m_context.reset();
}

bool DFBSurfaceProviderImpl::Init(int argc, char** argv) {
    m_context = CreateDFBContext(argc, argv);
    return m_context != nullptr;
}

IDirectFB* DFBSurfaceProviderImpl::Dfb() {
    VT_ASSERT(m_context.get());
    return m_context->Get();
}

DFBContext* DFBSurfaceProviderImpl::GetContext() {
    VT_ASSERT(m_context.get());
    return m_context.get();
}

DFBHandle<IDirectFBEventBuffer> DFBSurfaceProviderImpl::GetInput() {
    return dfb::GetInput(Dfb());
}

std::unique_ptr<VTSurface> DFBSurfaceProviderImpl::GetDisplaySurface(int width, int height) {
    return Wrap(dfb::GetSurface(Dfb(), width, height));
}

std::unique_ptr<VTSurface> DFBSurfaceProviderImpl::GetDisplaySurface(int id, int width, int height,
                                                                     bool strict) {
    IDirectFB* dfb = Dfb();
    m_layer.reset();
    m_layer = CreateDFBLayer(dfb, id, width, height, strict);
    if (!m_layer) {
        return nullptr;
    }
    return Wrap(m_layer->GetSurface());
}

std::unique_ptr<VTSurface> DFBSurfaceProviderImpl::GetDisplaySurface(int id, int x, int y, int width,
                                                                     int height, bool strict) {
    IDirectFB* dfb = Dfb();
    m_window.reset();
    m_layer.reset();
    m_layer = CreateDFBLayer(dfb, id, -1, -1, strict);
    if (!m_layer) {
        return nullptr;
    }
    m_window = CreateDFBWindow(m_layer->GetLayer(), x, y, width, height);
    if (!m_window) {
        return nullptr;
    }
    m_window->Show();
    return Wrap(m_window->TakeSurface());
}

std::unique_ptr<VTSurface> DFBSurfaceProviderImpl::CreateMemorySurface(int width, int height) {
    return Wrap(dfb::CreateMemorySurface(Dfb(), width, height, DSPF_ARGB));
}

std::unique_ptr<VTSurface> DFBSurfaceProviderImpl::LoadBitmap(const Bitmap& bitmap) {
    if (bitmap.width == 0 || bitmap.height == 0) {
        return nullptr;
    }
    const int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.height);
    std::unique_ptr<VTSurface> surface = CreateMemorySurface(width, height);
    if (!surface || !surface->LoadBitmap(0, 0, &bitmap, VTRect(0, 0, width, height))) {
        return nullptr;
    }
    return surface;
}

void DFBSurfaceProviderImpl::CleanDisplaySurfaceContext() {
    VT_ASSERT(m_context.get());
    m_window.reset();
    m_layer.reset();
}

std::unique_ptr<DFBSurfaceProvider> CreateSurfaceProvider(int argc, char** argv) {
    auto provider = std::make_unique<DFBSurfaceProviderImpl>();
    if (!provider->Init(argc, argv)) {
        return nullptr;
    }
    return provider;
}
