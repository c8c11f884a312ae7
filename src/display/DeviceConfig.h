#pragma once

/// What the application process knows of its screen before it opens one, read once from the environment
/// (`VELTO_DFB_SIZE`, `VELTO_DFB_LAYER`, `VELTO_DFB_WINDOW`) and fixed for the process's life.
///
/// Built on the first `Instance` call (thread-safe), only read afterwards.

#include <memory>

#include "display/DFBSurfaceProvider.h"
#include "display/VTRect.h"

class DeviceConfig {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;
    static constexpr int kMinWidth = 640;
    static constexpr int kMinHeight = 360;
    static constexpr int kImeHeight = 176;
    static constexpr int kHomeKey = 0xF005;  // DirectFB's HOME

    static DeviceConfig* Instance();

    /// The screen surface the configuration names: a shown window on the layer (window mode), the
    /// full-screen primary surface (no window, layer below 0), or the layer's own surface.
    std::unique_ptr<VTSurface> GetScreenSurface(DFBSurfaceProvider* provider) const;
    static std::unique_ptr<VTSurface> GetDefaultScreenSurface(DFBSurfaceProvider* provider) {
        return Instance()->GetScreenSurface(provider);
    }
    int GetHomeKey() const { return m_homeKey; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetLayer() const { return m_dfb_layer; }
    bool IsWindowMode() const { return m_window != 0; }
    /// The bottom lines over the full width, where the on-screen keyboard goes.
    const VTRect& GetImeArea() const { return m_imeArea; }

    /// Reads the environment now; `Instance` keeps the first one made.
    DeviceConfig();

private:
    int m_homeKey = kHomeKey;
    int m_width = kDefaultWidth;
    int m_height = kDefaultHeight;
    int m_dfb_layer = 0;  // below 0: the full-screen primary surface
    int m_window = 1;
    VTRect m_imeArea;
};
