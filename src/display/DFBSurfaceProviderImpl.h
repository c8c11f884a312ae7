#pragma once

#include "display/DFBLayer.h"
#include "display/DFBSurfaceProvider.h"
#include "display/DFBWindow.h"

class DFBSurfaceProviderImpl : public DFBSurfaceProvider {
public:
    DFBSurfaceProviderImpl() = default;
    ~DFBSurfaceProviderImpl() override;

    bool Init(int argc, char** argv);

    DFBContext* GetContext() override;
    DFBHandle<IDirectFBEventBuffer> GetInput() override;
    std::unique_ptr<VTSurface> GetDisplaySurface(int width, int height) override;
    std::unique_ptr<VTSurface> GetDisplaySurface(int id, int width, int height, bool strict) override;
    std::unique_ptr<VTSurface> GetDisplaySurface(int id, int x, int y, int width, int height,
                                                 bool strict) override;
    std::unique_ptr<VTSurface> CreateMemorySurface(int width, int height) override;
    std::unique_ptr<VTSurface> LoadBitmap(const Bitmap& bitmap) override;
    void CleanDisplaySurfaceContext() override;

private:
    IDirectFB* Dfb();

    std::unique_ptr<DFBContext> m_context;
    std::unique_ptr<DFBLayer> m_layer;    // behind the current layer or window surface
    std::unique_ptr<DFBWindow> m_window;  // behind the current window surface
};
