#include "app/DFBApp.h"

#include "app/DFBAppCtx.h"
#include "app/DFBAppMgr.h"
#include "base/GMainTask.h"
#include "base/Log.h"
#include "display/CursorImages.h"
#include "display/DeviceConfig.h"

VELTO_LOG_MODULE("dfbapp");

DFBApp::DFBApp(DFBAppMgr* manager) : DFBAppBase(manager) {}

DFBApp::~DFBApp() {
    DFBApp::StopApp();
    DFBApp::Term();
}

bool DFBApp::Start() {
    VT_ASSERT_ON_MAIN_LOOP();
    VT_ASSERT(m_appmgr);
    return Init() && LoadApp();
}

bool DFBApp::Init() {
    if (!InitAppCtx()) {
        return false;
    }
    VT_ASSERT(m_screen);
    VT_ASSERT(m_input);
    InitInput();
    return NeedCursor() ? InitCursor() : true;
}

void DFBApp::Term() {
    TermCursor();
    if (m_input != nullptr) {
        TermInput();
    }
    TermAppCtx();
}

bool DFBApp::InitAppCtx() {
    return UseAppCtx(GetAppMgr()->GetAppCtx());
}

bool DFBApp::UseAppCtx(DFBAppCtx* context) {
    if (context != nullptr) {
        m_screen = context->GetScreen();
        m_input = context->GetInput();
    }
    return m_screen != nullptr && m_input != nullptr;
}

void DFBApp::TermAppCtx() {
    m_screen = nullptr;
    m_input = nullptr;
}

bool DFBApp::InitInput() {
    VT_ASSERT(m_input);
    m_input->SetEventTarget(this);
    m_input->SetDFBEventCallback([this](const DFBEvent& event) { return OnDFBEvent(event); });
    return true;
}

void DFBApp::TermInput() {
    VT_ASSERT(m_input);
    m_input->SetEventTarget(nullptr);
    m_input->SetDFBEventCallback(nullptr);
}

std::unique_ptr<VTSurface> DFBApp::GetScreenSurface(DFBSurfaceProvider* provider) {
    VLOG_DBG("%s\n", __func__);
    return DeviceConfig::GetDefaultScreenSurface(provider);
}

CursorInfo DFBApp::GetCursorInfo(int type) {
    return type == static_cast<int>(CursorType::Hand) ? HandCursorInfo() : ArrowCursorInfo();
}

bool DFBApp::InitCursorFactory() {
    VT_ASSERT(m_appmgr);
    DFBSurfaceProvider* prov = GetAppMgr()->GetSurfaceProvider();
    VT_ASSERT(prov);
    IDirectFB* dfb = prov->GetContext() != nullptr ? prov->GetContext()->Get() : nullptr;
    RegisterCursor(static_cast<int>(CursorType::Arrow), dfb,
                   GetCursorInfo(static_cast<int>(CursorType::Arrow)));
    return RegisterCursor(static_cast<int>(CursorType::Hand), dfb,
                          GetCursorInfo(static_cast<int>(CursorType::Hand)));
}

bool DFBApp::InitCursor() {
    VT_ASSERT(!m_cursor.get());
    InitCursorFactory();
    m_cursor = std::make_unique<VeltoCursor>(m_screen, this);
    ChangeCursor(static_cast<int>(CursorType::Arrow));
    m_screen->SetCursor(m_cursor.get());
    return true;
}

bool DFBApp::ChangeCursor(int type) {
    VLOG_DBG("%s(%d)\n", __func__, type);
    if (!m_cursor) {
        return false;
    }
    m_cursor->ChangeCursor(type);
    return true;
}

void DFBApp::TermCursor() {
    m_cursor.reset();  // the cursor view leaves the screen, which forgets it
}

GMainTask* DFBApp::GetMainTask() const {
    return GetAppMgr() != nullptr ? GetAppMgr()->MainTask() : nullptr;
}

DFBSurfaceProvider* DFBApp::GetSurfaceProvider() const {
    return GetAppMgr() != nullptr ? GetAppMgr()->GetSurfaceProvider() : nullptr;
}

void DFBApp::Shutdown() {
    VT_ASSERT(m_appmgr);
    GMainTask* task = GetMainTask();
    VT_ASSERT(task);
    task->PostTask(new VeltoTask("ask-appmgr-quit", &DFBApp::DoShutdown, m_weakFactory.GetWeakPtr()));
}

void DFBApp::DoShutdown() {
    VT_ASSERT(m_appmgr);
    GetAppMgr()->Shutdown();
}

void DFBApp::SendCommand(const std::string& command, const std::string& argument) {
    VT_ASSERT(m_appmgr);
    GMainTask* task = GetMainTask();
    VT_ASSERT(task);
    task->PostTask(
        new VeltoTask("cmd", &DFBApp::DoSendCommand, m_weakFactory.GetWeakPtr(), command, argument));
}

void DFBApp::DoSendCommand(const std::string& command, const std::string& argument) {
    GetAppMgr()->SendCommand(command, argument);
}

bool DFBApp::OnEvent(const VTEvent& received) {
    VT_ASSERT_ON_MAIN_LOOP();
    VLOG_LOG("DFBApp[%p]::%s(%d)\n", static_cast<void*>(this), __func__, received.type);
    VTEvent event = received;
    // A key record from the pipe reaches the current application before its start, or after a start
    // that found no screen while the process winds down: there is nothing to deliver it to.
    if (m_screen == nullptr) {
        VLOG_ERR("DFBApp[%p]::event(%d) for an application without a screen, dropped\n",
                 static_cast<void*>(this), received.type);
        return false;
    }
    if (!m_inputEnabled) {
        return true;
    }
    if (event.IsKey() && (OnPreKeyEvent(event) || OnHotKeyEvent(event))) {
        return true;
    }
    return OnScreenEvent(event);
}

bool DFBApp::OnHotKeyEvent(const VTEvent& event) {
    if (event.type == static_cast<int32_t>(VTEventType::KeyDown)) {
        bool handled = false;
        m_keyCodeHotKeys.Invoke(event.key, handled);
        return handled;
    }
    if (event.type == static_cast<int32_t>(VTEventType::KeyUp)) {
        return m_keyCodeHotKeys.Has(event.key);
    }
    return false;
}

bool DFBApp::OnScreenEvent(const VTEvent& event) {
    return m_screen != nullptr && m_screen->OnEvent(event);
}

bool DFBApp::OnDFBEvent(const DFBEvent& event) {
    const DFBInputEvent& input = event.input;
    if (input.type == DIET_KEYPRESS) {
        bool bySymbol = false;
        bool byId = false;
        m_keySymbolHotKeys.Invoke(input.key_symbol, bySymbol);
        m_keyIdHotKeys.Invoke(input.key_id, byId);
        return bySymbol || byId;
    }
    if (input.type == DIET_KEYRELEASE) {
        return m_keySymbolHotKeys.Has(input.key_symbol) || m_keyIdHotKeys.Has(input.key_id);
    }
    return false;
}
