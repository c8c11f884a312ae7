#include "ssd20x/VeltoAPM.h"

#include <cstring>
#include <memory>

#include "base/Env.h"
#include "base/IPCPipe.h"
#include "base/Log.h"
#include "mi_disp.h"
#include "mi_panel.h"
#include "mi_sys.h"

VELTO_LOG_MODULE("apm");

namespace {

constexpr int kHomeKey = 0xF005;        // DIKS_HOME
constexpr int32_t kInitialSource = 11;  // "DTV"
constexpr MI_DISP_DEV kDisplay = 0;
constexpr MI_DISP_LAYER kVideoLayer = 0;
constexpr MI_DISP_INPUTPORT kVideoPort = 0;
constexpr MI_U32 kBackground = 0x800080;

std::atomic<int32_t> g_tvSource{kInitialSource};

struct HotKeyName {
    const char* name;
    int32_t key;
};

constexpr HotKeyName kHotKeys[] = {
    {"F1", 0xF101},   {"F2", 0xF102},  {"F3", 0xF103},     {"F4", 0xF104},    {"F5", 0xF105},
    {"F6", 0xF106},   {"F7", 0xF107},  {"F8", 0xF108},     {"F9", 0xF109},    {"F10", 0xF10A},
    {"F11", 0xF10B},  {"F12", 0xF10C}, {"RED", 0xF042},    {"GREEN", 0xF043}, {"YELLOW", 0xF044},
    {"BLUE", 0xF045}, {"EPG", 0xF01B}, {"HOME", kHomeKey},
};

// The 1024x600, 60 Hz panel of the set, with its maker's timing.
MI_PANEL_ParamConfig_t PanelRecord() {
    MI_PANEL_ParamConfig_t panel;
    memset(&panel, 0, sizeof(panel));
    strncpy(panel.szPanelName, "SAT070JHH_1024x600_60", sizeof(panel.szPanelName));
    panel.eLinkType = E_MI_PNL_LINK_TTL;
    panel.u16HSyncWidth = 70;
    panel.u16HSyncBackPorch = 160;
    panel.u16VSyncWidth = 10;
    panel.u16VSyncBackPorch = 23;
    panel.u16Width = 1024;
    panel.u16Height = 600;
    panel.u16HTotal = 1344;
    panel.u16VTotal = 635;
    panel.u16DCLK = 51;
    return panel;
}

// The display device's timing for the panel: the front porches are what the totals leave over.
MI_DISP_PubAttr_t DisplayTiming(const MI_PANEL_ParamConfig_t& panel) {
    MI_DISP_PubAttr_t attr;
    memset(&attr, 0, sizeof(attr));
    attr.u32BgColor = kBackground;
    attr.eIntfType = E_MI_DISP_INTF_TTL;
    attr.eIntfSync = E_MI_DISP_OUTPUT_USER;
    MI_DISP_SyncInfo_t& sync = attr.stSyncInfo;
    sync.u16Vact = panel.u16Height;
    sync.u16Vbb = panel.u16VSyncBackPorch;
    sync.u16Vfb = panel.u16VTotal - panel.u16VSyncWidth - panel.u16Height - panel.u16VSyncBackPorch;
    sync.u16Hact = panel.u16Width;
    sync.u16Hbb = panel.u16HSyncBackPorch;
    sync.u16Hfb = panel.u16HTotal - panel.u16HSyncWidth - panel.u16Width - panel.u16HSyncBackPorch;
    sync.u16Hpw = panel.u16HSyncWidth;
    sync.u16Vpw = panel.u16VSyncWidth;
    sync.u32FrameRate = uint32_t(panel.u16DCLK) * 1000000u / (uint32_t(panel.u16HTotal) * panel.u16VTotal);
    return attr;
}

}  // namespace

APMAgent& APMAgent::Instance() {
    static SSDAPMAgent agent;
    return agent;
}

int32_t PlatformHotKey(const std::string& name) {
    for (const HotKeyName& entry : kHotKeys) {
        if (name == entry.name) {
            return entry.key;
        }
    }
    return 0;
}

bool SysInit() {
    if (!IsEnvSet("VELTO_INIT_PANEL")) {
        VLOG_OUT("SysInit return !\n");
        return true;
    }
    VLOG_OUT("SysInit begin\n");
    const MI_PANEL_ParamConfig_t panel = PanelRecord();
    const MI_DISP_PubAttr_t attr = DisplayTiming(panel);
    MI_SYS_Init();
    MI_DISP_SetPubAttr(kDisplay, &attr);
    MI_DISP_Enable(kDisplay);
    MI_DISP_BindVideoLayer(kVideoLayer, kDisplay);
    MI_DISP_EnableVideoLayer(kVideoLayer);
    MI_PANEL_Init(panel.eLinkType);
    MI_PANEL_SetPanelParam(&panel);
    if (panel.eLinkType == E_MI_PNL_LINK_MIPI_DSI) {
        MI_PANEL_MipiDsiConfig_t dsi;
        memset(&dsi, 0, sizeof(dsi));
        MI_PANEL_SetMipiDsiConfig(&dsi);
    }
    return true;
}

bool CheckPlatformReady() {
    return MI_SYS_Init() == MI_SUCCESS;
}

bool SysDeInit() {
    if (!IsEnvSet("VELTO_INIT_PANEL")) {
        VLOG_OUT("SysDeInit return !\n");
        return true;
    }
    MI_DISP_DisableInputPort(kVideoLayer, kVideoPort);
    MI_DISP_DisableVideoLayer(kVideoLayer);
    MI_DISP_UnBindVideoLayer(kVideoLayer, kDisplay);
    MI_DISP_Disable(kDisplay);
    MI_PANEL_DeInit();
    MI_SYS_Exit();
    return true;
}

SSDAPMAgent::~SSDAPMAgent() {
    VLOG_OUT("SSDAPMAgent::~SSDAPMAgent(%p)\n", static_cast<void*>(this));
}

bool SSDAPMAgent::Join(const char* appname, VeltoTask* exitTask) {
    // The platform never ends the supervisor through it: the task is dropped unrun.
    std::unique_ptr<VeltoTask> dropped(exitTask);
    VT_ASSERT(appname);
    m_appName = appname;
    VLOG_OUT("App[%s] request to Join APM\n", m_appName.c_str());
    SysInit();
    return true;
}

bool SSDAPMAgent::Connect(const char* appname) {
    VT_ASSERT(appname);
    m_appName = appname;
    VLOG_OUT("App[%s] request to Connect APM\n", m_appName.c_str());
    return true;
}

void SSDAPMAgent::Exit() {
    VLOG_OUT("App[%s] exiting...\n", m_appName.c_str());
    VLOG_OUT("App[%s] request to leave APM\n", m_appName.c_str());
}

bool SSDAPMAgent::RequestFocus() {
    VLOG_OUT("APP[%s] request focus\n", m_appName.c_str());
    m_active = true;
    SendIPCEvent(MakeIPCEvent(int32_t(IPCType::Control), int32_t(IPCControl::RequestFocus)));
    return true;
}

bool SSDAPMAgent::ReleaseFocus() {
    VLOG_OUT("APP[%s] release focus\n", m_appName.c_str());
    m_active = false;
    SendIPCEvent(MakeIPCEvent(int32_t(IPCType::Control), int32_t(IPCControl::ReleaseFocus)));
    return true;
}

bool SSDAPMAgent::CheckSuspend() {
    VLOG_DBG("CheckSuspend...\n");
    return false;
}

int SSDAPMAgent::WaitHotKey(bool wait) {
    if (wait) {
        VLOG_OUT("APP[%s] waiting for IPC to wake up app\n", m_appName.c_str());
        return 0;
    }
    if (!m_active) {
        return 0;
    }
    VLOG_OUT("appactive ! wakeup APP\n");
    return kHomeKey;
}

bool SSDAPMAgent::RunNativeApp(const char* name) {
    VLOG_OUT("APP[%s] request to start native app[%s]\n", m_appName.c_str(), name != nullptr ? name : "");
    return name != nullptr;
}

bool SSDAPMAgent::IsAppRunning(const char*) {
    return false;
}

void SSDAPMAgent::SendApmEvent(const char*, const char*) {
    VLOG_OUT("APP[%s] request to clear input queue!\n", m_appName.c_str());
}

void SSDAPMAgent::SendApmEventToDefaultApp(const char*) {
    VLOG_OUT("APP[%s] request to clear input queue!\n", m_appName.c_str());
}

bool SSDAPMAgent::CheckNetWorkConnection() {
    VLOG_DBG("check network connection...\n");
    return true;
}

bool SSDAPMAgent::GetNetWorkType(std::string& prefix) {
    VLOG_DBG("get Network type\n");
    prefix = "eth";
    return true;
}

bool SSDAPMAgent::GetInitTVSource(int& source) {
    source = g_tvSource.load(std::memory_order_relaxed);
    return true;
}

bool SSDAPMAgent::GetOSDLanguage(std::string& language) {
    language = "eng";
    return true;
}

bool SSDAPMAgent::GetHomeURL(std::string& url) {
    if (m_homeURL.empty()) {
        VLOG_DBG("Home url Not Update\n");
        return false;
    }
    url = m_homeURL;
    VLOG_DBG("home url : %s\n", url.c_str());
    return true;
}

bool SSDAPMAgent::SetTVInputSource(int source) {
    VLOG_OUT("APP[%s] set tv input source (%d)\n", m_appName.c_str(), source);
    g_tvSource.store(source, std::memory_order_relaxed);
    return true;
}

bool SSDAPMAgent::SendIPCEvent(const IPCEvent& event) {
    // A platform that doesn't read its pipe loses the record; the caller goes on either way.
    ::SendIPCEvent(kApmInputPipe, event);
    return true;
}

bool SSDAPMAgent::GetPanelSize(int& width, int& height) {
    MI_DISP_PubAttr_t attr;
    memset(&attr, 0, sizeof(attr));
    if (MI_DISP_GetPubAttr(kDisplay, &attr) != MI_SUCCESS) {
        VLOG_ERR("get panel size fail!!\n");
        return false;
    }
    width = attr.stSyncInfo.u16Hact;
    height = attr.stSyncInfo.u16Vact;
    return true;
}

bool SSDAPMAgent::OnIPCEvent(const IPCEvent& event) {
    VLOG_OUT("Got IPC event type(%d), data(%d)\n", event.type, event.data);
    if (event.type != int32_t(IPCType::Control) || event.data != int32_t(IPCControl::HomeRequest)) {
        return false;
    }
    m_active = true;
    m_homeURL = event.Text();
    if (!m_homeURL.empty()) {
        VLOG_OUT("url is %s\n", m_homeURL.c_str());
    }
    return true;
}
