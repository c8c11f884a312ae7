#include "display/DeviceConfig.h"

#include "base/Env.h"
#include "base/Log.h"

VELTO_LOG_MODULE("device");

DeviceConfig::DeviceConfig() {
    get_size_from_env("VELTO_DFB_SIZE", m_width, m_height);
    if (m_width < kMinWidth || m_height < kMinHeight) {
        m_width = kDefaultWidth;
        m_height = kDefaultHeight;
    }
    m_dfb_layer = get_number_from_env("VELTO_DFB_LAYER", 0);
    m_window = get_number_from_env("VELTO_DFB_WINDOW", 1);
    m_imeArea = VTRect(0, m_height - kImeHeight, m_width, kImeHeight);
}

DeviceConfig* DeviceConfig::Instance() {
    static DeviceConfig config;
    return &config;
}

std::unique_ptr<VTSurface> DeviceConfig::GetScreenSurface(DFBSurfaceProvider* provider) const {
    if (m_window != 0) {
        if (m_dfb_layer < 0) {
            VLOG_ERR("A window needs a display layer: VELTO_DFB_LAYER is %d\n", m_dfb_layer);
            return nullptr;
        }
        return provider->GetDisplaySurface(m_dfb_layer, 0, 0, m_width, m_height, true);
    }
    if (m_dfb_layer < 0) {
        return provider->GetDisplaySurface(m_width, m_height);
    }
    return provider->GetDisplaySurface(m_dfb_layer, m_width, m_height, true);
}
