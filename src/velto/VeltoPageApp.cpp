#include "velto/VeltoPageApp.h"

#include <directfb.h>

#include "base/Log.h"
#include "display/DeviceConfig.h"

VELTO_LOG_MODULE("vltapp");

namespace {

constexpr uint32_t kBackground = 0xFFFFFFFF;

// Page commands that go to the application manager as they are.
constexpr const char* kManagerCommands[] = {"loadappwebui", "loadappnative", "loadappwidget",
                                            "surfdeck",     "focus_item",    "PowerDown"};
constexpr const char* kCloseCommands[] = {"close", "window.close()"};

}  // namespace

VeltoPageApp::VeltoPageApp(DFBAppMgr* manager, const std::string& name, const std::string& url,
                           bool exclusive)
    : DFBApp(manager), m_name(name), m_url(url), m_exclusive(exclusive) {
    VLOG_DBG("VeltoPageApp[%p](%s, %s)\n", static_cast<void*>(this), m_name.c_str(), m_url.c_str());
}

VeltoPageApp::~VeltoPageApp() {
    VeltoPageApp::StopApp();
    VLOG_DBG("~VeltoPageApp[%p]\n", static_cast<void*>(this));
}

void VeltoPageApp::SetSitePatch(VTSitePatch* patch) {
    m_sitePatch = patch;
    if (m_view) {
        m_view->SetSitePatch(patch);
    }
}

bool VeltoPageApp::LoadApp() {
    const DeviceConfig* config = DeviceConfig::Instance();
    const VTRect full(0, 0, config->GetWidth(), config->GetHeight());
    std::unique_ptr<VTSurface> surface = GetSurfaceProvider()->CreateMemorySurface(full.w, full.h);
    if (!surface) {
        VLOG_ERR("VeltoPageApp[%p]::no surface for the view\n", static_cast<void*>(this));
        return false;
    }
    m_view = std::make_unique<VTAppView>(m_name, GetMainTask(), GetScreen(), full, std::move(surface),
                                         kBackground);
    m_view->SetPageEventsEnabled(true);
    if (m_sitePatch != nullptr) {
        m_view->SetSitePatch(m_sitePatch);
    }
    RegisterCommands();
    RegisterHotKey(DIKS_EXIT, [this](bool& handled) {
        handled = true;
        KillSelf();
    });
    m_view->Show();
    m_view->Focus();
    VLOG_OUT("%s loads %s\n", m_name.c_str(), m_url.c_str());
    m_view->LoadURL(m_url);
    return true;
}

void VeltoPageApp::StopApp() {
    m_view.reset();
}

void VeltoPageApp::RegisterCommands() {
    for (const char* command : kManagerCommands) {
        m_view->RegisterCommand(command,
                                [this, command](std::string& value) { SendCommand(command, value); });
    }
    for (const char* command : kCloseCommands) {
        m_view->RegisterCommand(command, [this](std::string&) { KillSelf(); });
    }
}
