#include "browser/ZPNView.h"

#include "base/Log.h"
#include "browser/ZPNPromptInfo.h"
#include "display/VTScreen.h"

VELTO_LOG_MODULE("zpnview");

namespace {

constexpr int kExitKey = 0xF062;

}  // namespace

ZPNView::ZPNView(ZPNAppBase* app, const std::string& name, VTMainTask* mainTask, VTScreen* screen,
                 DFBInputHandler* input, const VTRect& rect, std::unique_ptr<VTSurface> surface,
                 const Style& style)
    : VTAppView(name, mainTask, screen, rect, std::move(surface), style.background),
      m_cursorMode(style.cursorMode),
      m_transparent(style.transparent),
      m_managesInput(style.managesInput),
      m_app(app),
      m_screen(screen),
      m_input(input),
      m_config(app->GetViewConfig(name)) {
    if (m_cursorMode) {
        CenterPointer();
    }
    SetAcceptsIME(m_cursorMode);
    VLOG_DBG("App[%s]:%s\n", GetName().c_str(), "ZPNView");
}

ZPNView::~ZPNView() {
    m_hotKeys.Clear();
}

void ZPNView::CenterPointer() {
    int x = 0;
    int y = 0;
    m_screen->CenterMouseCursor(x, y);
    if (m_input != nullptr) {
        m_input->SetMousePosition(x, y);
    }
}

void ZPNView::OnStackAppend() {
    VLOG_DBG("App[%s]:%s\n", GetName().c_str(), __func__);
    m_inStack = true;
    m_active = true;
    StackTop(nullptr);
    Show();
    Focus();
    ApplyInputState();
    ApplyCursorState(false);
}

void ZPNView::OnStackRemove() {
    VLOG_DBG("App[%s]:%s\n", GetName().c_str(), __func__);
    m_inStack = false;
    m_active = false;
    Hide();
    StackBottom(nullptr);
    ApplyInputState();
    ApplyCursorState(false);
}

void ZPNView::OnStackChange(bool top) {
    VLOG_DBG("App[%s]:%s(%d)\n", GetName().c_str(), __func__, top);
    m_active = top;
    if (top) {
        Focus();
    }
    ApplyInputState();
    ApplyCursorState(false);
}

void ZPNView::OnIMEChanged(bool shown) {
    VLOG_DBG("App[%s]:%s(%d)\n", GetName().c_str(), __func__, shown);
    m_imeShown = shown;
    ApplyCursorState(false);
    if (!shown) {
        Focus();
    }
}

bool ZPNView::OnHotKeyEvent(const VTEvent& event) {
    if (event.type == static_cast<int32_t>(VTEventType::KeyDown)) {
        return m_hotKeys.Invoke(event.key);
    }
    if (event.type == static_cast<int32_t>(VTEventType::KeyUp)) {
        return m_hotKeys.Has(event.key);
    }
    return false;
}

bool ZPNView::OnPreKeyEvent(VTEvent& event) {
    return GetPage() != nullptr && GetPage()->HandleKeyHooks(event);
}

void ZPNView::InstallHotKey() {
    RegisterHotKey(kExitKey, [this] { OnHotKeyQuit(); });
}

void ZPNView::RegisterConfiguredKey(const char* name, const Action& action) {
    if (const int key = GetHotKey(name); key != 0) {
        RegisterHotKey(key, action);
    }
}

void ZPNView::OnHotKeyQuit() {
    VLOG_DBG("App[%s]:%s\n", GetName().c_str(), __func__);
    m_app->StackShowExitDialog();
}

void ZPNView::SetCursorMode(bool enabled, bool center) {
    m_cursorMode = enabled;
    ApplyCursorState(center);
    SetAcceptsIME(enabled);
}

void ZPNView::StackViewTop() {
    VLOG_DBG("App[%s]:%s\n", GetName().c_str(), __func__);
    m_app->StackViewTop(this);
}

void ZPNView::StackViewPop() {
    VLOG_DBG("App[%s]:%s\n", GetName().c_str(), __func__);
    m_app->StackViewPop(this);
}

int ZPNView::GetHotKey(const std::string& name) {
    return m_config != nullptr ? m_config->GetHotKey(name) : 0;
}

void ZPNView::GetPrompt(const std::string& name, std::string& out) {
    out.clear();
    if (m_config != nullptr) {
        out = m_config->GetPrompt(name);
    }
}

void ZPNView::ShowPrompt(const std::string& name) {
    std::string text;
    GetPrompt(name, text);
    if (ZPNPromptInfo* receiver = ZPNPromptInfo::Receiver()) {
        receiver->OnPromptChanged(text);
    }
}

void ZPNView::OnFocusChanged(bool focused) {
    if (!focused) {
        return;
    }
    PostTask(
        new VeltoTask("prompt", &ZPNView::ShowPrompt, m_weakFactory.GetWeakPtr(), std::string("active")));
    if (m_inStack && !m_active) {
        // Only a pointer focuses a view that doesn't have the keys: it takes them, once the click is done.
        PostTask(new VeltoTask("raise", &ZPNView::RaiseFocused, m_weakFactory.GetWeakPtr()));
    }
}

void ZPNView::RaiseFocused() {
    if (IsFocused() && m_inStack && !m_active) {
        StackViewTop();
    }
}

void ZPNView::OpaqueRegion(VTRegion& out) {
    if (m_transparent) {
        out.Clear();
        return;
    }
    VTAppView::OpaqueRegion(out);
}

void ZPNView::PaintOnTarget(VTSurface*, VTRegion&) {
    // Every browser view is made with a surface of its own; one without shows nothing rather than ending.
    VLOG_ERR("App[%s]:has no surface to paint from\n", GetName().c_str());
}

void ZPNView::CopyToTarget(VTSurface* target, int x, int y, const VTRect& source) {
    VT_ASSERT(Surface());
    if (m_transparent) {
        Surface()->BlendTo(target, x, y, source);
    } else {
        VTAppView::CopyToTarget(target, x, y, source);
    }
}

void ZPNView::OnPageSettings(const VTPageSettings* settings) {
    VTAppView::OnPageSettings(settings);
    // The site's settings apply to every load; the view's own navigation state stays the browser's. The
    // pointer and the key cursor belong to the view that has the keys.
    ApplyInputState();
    if (m_inStack && m_active) {
        ApplyCursorState(false);
    } else {
        SetSpatnavMode(true);
    }
}

void ZPNView::ApplyInputState() {
    if (m_managesInput) {
        SetInputActive(m_inStack && m_active);
    }
}

void ZPNView::ApplyCursorState(bool center) {
    if (m_active && m_inStack && m_cursorMode && !m_imeShown) {
        if (center) {
            CenterPointer();
        }
        m_screen->ShowCursor();
        if (m_input != nullptr) {
            m_input->EnableKeyCursor(true);
        }
        SetMouseRange();
        SetSpatnavMode(false);
    } else {
        if (m_input != nullptr) {
            m_input->EnableKeyCursor(false);
            // The pointer is no longer kept inside a view that has lost it.
            const int width = m_screen->GetSurface() != nullptr ? m_screen->GetSurface()->GetWidth() : 0;
            const int height = m_screen->GetSurface() != nullptr ? m_screen->GetSurface()->GetHeight() : 0;
            if (width > 0 && height > 0) {
                m_input->SetMouseRange(MouseRange{0, 0, width - 1, height - 1}, nullptr);
            }
        }
        m_screen->HideCursor();
        SetSpatnavMode(true);
    }
}
