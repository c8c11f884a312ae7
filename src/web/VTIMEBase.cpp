#include "web/VTIMEBase.h"

namespace {

constexpr uint32_t kBackground = 0xFF000000u;
constexpr int kEnter = 13;

struct EditingKey {
    const char* command;
    int key;
};

constexpr EditingKey kEditingKeys[] = {
    {"clear", WEBVIEW_IME_CLEAR}, {"left", WEBVIEW_IME_LEFT},           {"right", WEBVIEW_IME_RIGHT},
    {"up", WEBVIEW_IME_UP},       {"down", WEBVIEW_IME_DOWN},           {"home", WEBVIEW_IME_HOME},
    {"end", WEBVIEW_IME_END},     {"backspace", WEBVIEW_IME_BACKSPACE}, {"delete", WEBVIEW_IME_DELETE},
};

}  // namespace

VTIMEBase::VTIMEBase(VTMainTask* mainTask, VTScreen* screen, const VTRect& rect,
                     std::unique_ptr<VTSurface> surface)
    : VTAppView("webime", mainTask, screen, rect, std::move(surface), kBackground) {}

std::unique_ptr<VTIMEBase> VTIMEBase::Create(VTMainTask* mainTask, VTScreen* screen, const VTRect& rect,
                                             std::unique_ptr<VTSurface> surface, const std::string& url,
                                             VTIMEClient* client) {
    auto keyboard = std::make_unique<VTIMEBase>(mainTask, screen, rect, std::move(surface));
    keyboard->RegisterIMECommands();
    keyboard->LoadIME(url);
    keyboard->SetIMEClient(client);
    return keyboard;
}

void VTIMEBase::SendIMEKey(int key) {
    if (m_client != nullptr) {
        m_client->SendIMEKey(key);
    }
}

void VTIMEBase::SendIMEText(const std::string& text) {
    if (m_client != nullptr) {
        m_client->SendIMEText(text);
    }
}

void VTIMEBase::RegisterIMECommands() {
    for (const EditingKey& editing : kEditingKeys) {
        const int key = editing.key;
        RegisterCommand(editing.command, [this, key](std::string&) { SendIMEKey(key); });
    }
    RegisterCommand("insert", [this](std::string& value) { SendIMEText(value); });
    RegisterCommand("commit-text", [this](std::string& value) {
        SendIMEText(value);
        if (m_client != nullptr) {
            m_client->HideIME();
        }
        SendIMEKey(kEnter);
    });
    RegisterCommand("commit", [this](std::string&) {
        if (m_client != nullptr) {
            m_client->HideIME();
        }
        SendIMEKey(kEnter);
    });
    RegisterCommand("hide", [this](std::string&) {
        if (m_client != nullptr) {
            m_client->HideIME();
        }
    });
}

void VTIMEBase::ShowIMEView() {
    StackTop(nullptr);
    Show();
    Focus();
}

void VTIMEBase::HideIMEView() {
    Hide();
}

void VTIMEBase::PreparePage() {
    LoadURL(m_url);
    SetScrollbarVisible(false);
    SetSpatnavMode(true);
}

void VTIMEBase::LoadIME(const std::string& url) {
    m_url = url;
    PreparePage();
}

void VTIMEBase::Activate(bool reload) {
    if (reload) {
        PreparePage();
    }
    ShowIMEView();
}

void VTIMEBase::Deactivate(bool destroy) {
    HideIMEView();
    Stop(destroy);
}
