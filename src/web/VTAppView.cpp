#include "web/VTAppView.h"

#include "base/Log.h"
#include "display/VTViewTree.h"

VELTO_LOG_MODULE("vltapp");

VTAppView::VTAppView(const std::string& name, VTMainTask* mainTask, VTScreen* screen, const VTRect& rect,
                     std::unique_ptr<VTSurface> surface, uint32_t background)
    : VTWebView(name, screen, rect, std::move(surface), background, static_cast<int>(StackClass::Normal)),
      m_mainTask(mainTask) {
    VT_ASSERT(mainTask);
    VT_ASSERT(screen);
}

VTAppView::~VTAppView() {
    VT_AutoLock lock(m_lock);
    m_commands.clear();
    m_events.clear();
}

void VTAppView::RegisterCommand(const char* name, const Command& handler) {
    auto copy = std::make_shared<const Command>(handler);
    VT_AutoLock lock(m_lock);
    m_commands[name] = std::move(copy);
}

void VTAppView::UnregisterCommand(const char* name) {
    VT_AutoLock lock(m_lock);
    m_commands.erase(name);
}

std::shared_ptr<const VTAppView::Command> VTAppView::FindCommand(const std::string& name) {
    VT_AutoLock lock(m_lock);
    auto it = m_commands.find(name);
    return it != m_commands.end() ? it->second : nullptr;
}

void VTAppView::RegisterEvent(const char* name, const Command& handler) {
    auto copy = std::make_shared<const Command>(handler);
    VT_AutoLock lock(m_lock);
    m_events[name] = std::move(copy);
}

std::shared_ptr<const VTAppView::Command> VTAppView::FindEvent(const std::string& name) {
    VT_AutoLock lock(m_lock);
    auto it = m_events.find(name);
    return it != m_events.end() ? it->second : nullptr;
}

void VTAppView::PostTask(VeltoTask* task) {
    m_mainTask->PostTask(task);
}

void VTAppView::OnPlatformMessage(const char* name, const char* value) {
    PostTask(new VeltoTask("platform_message", &VTAppView::HandlePlatformMessage, m_weakFactory.GetWeakPtr(),
                           std::string(name != nullptr ? name : ""),
                           std::string(value != nullptr ? value : "")));
}

void VTAppView::HandlePlatformMessage(const std::string& name, std::string value) {
    VLOG_DBG("AppView[%s]::Handle ASYNC Command[%s|%s]\n", GetName().c_str(), name.c_str(), value.c_str());
    // The hold keeps the handler alive even if it replaces or removes its own registration.
    if (std::shared_ptr<const Command> handler = FindCommand(name); handler && *handler) {
        (*handler)(value);
    } else if (FindEvent(name)) {
        VLOG_WRN("AppView[%s]::the page may not send the event [%s]: ignored\n", GetName().c_str(),
                 name.c_str());
    }
}

void VTAppView::OnViewEvent(const char* name, const char* value) {
    PostTask(new VeltoTask("view_event", &VTAppView::HandleViewEvent, m_weakFactory.GetWeakPtr(),
                           std::string(name != nullptr ? name : ""),
                           std::string(value != nullptr ? value : "")));
}

void VTAppView::HandleViewEvent(const std::string& name, std::string value) {
    VLOG_DBG("AppView[%s]::Handle ASYNC Command[%s|%s]\n", GetName().c_str(), name.c_str(), value.c_str());
    std::shared_ptr<const Command> handler = FindEvent(name);
    if (!handler) {
        handler = FindCommand(name);
    }
    if (handler && *handler) {
        (*handler)(value);
    }
}

void VTAppView::OnChangeURLAfterOOM(const char* url) {
    PostTask(new VeltoTask("OnChangeURLAfterOOM", &VTAppView::ChangeURL, m_weakFactory.GetWeakPtr(),
                           std::string(url != nullptr ? url : "")));
}

void VTAppView::ChangeURL(const std::string& url) {
    if (VTPage* page = GetPage()) {
        page->ChangeURLAfterOOM(url);
    }
}

void VTAppView::OnIMEActive(bool active, int type, bool) {
    if (m_imeMethod == nullptr) {
        return;
    }
    VLOG_DBG("AppView[%s]::%s(%d,%d)\n", GetName().c_str(), "OnIMEActive", active, type);
    PostTask(
        new VeltoTask("UpdateIMEState", &VTAppView::ApplyIMEState, m_weakFactory.GetWeakPtr(), active, type));
}

void VTAppView::ApplyIMEState(bool active, int type) {
    m_imeState = active;
    UpdateIMEState(active, type, m_inputActive);
}

void VTAppView::SetInputActive(bool active) {
    VLOG_DBG("AppView[%s]::%s(%d)\n", GetName().c_str(), "SetInputActive", active);
    if (VTPage* page = GetPage()) {
        page->SetInputActive(active);
    }
    if (m_imeMethod != nullptr) {
        PostTask(new VeltoTask("UpdateInputState", &VTAppView::ApplyInputState, m_weakFactory.GetWeakPtr(),
                               active));
    }
}

void VTAppView::ApplyInputState(bool active) {
    m_inputActive = active;
    UpdateIMEState(m_imeState, 0, active);
}

void VTAppView::UpdateIMEState(bool imeState, int reason, bool activeState) {
    VLOG_DBG("AppView[%s]::IMEState(%d), IMEReason(%d), ActiveState(%d)\n", GetName().c_str(), imeState,
             reason, activeState);
    if (m_imeMethod != nullptr) {
        m_imeMethod->OnIMEActive(this, imeState && activeState, reason);
    }
}

void VTAppView::OnFocusChanged(bool focused) {
    VLOG_DBG("AppView[%s]::%s(%d)\n", GetName().c_str(), "OnFocusChanged", focused);
}
