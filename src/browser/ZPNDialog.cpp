#include "browser/ZPNDialog.h"

#include "base/Log.h"
#include "browser/DialogScript.h"
#include "browser/ZPNHisBookView.h"

VELTO_LOG_MODULE("zpnview");

namespace {

constexpr ZPNView::Style kDialogStyle{0x00000000, true, false, false};
constexpr int kBackKey = 0xF048;
constexpr int kBackspaceKey = 8;
constexpr const char* kAnswers[] = {"dialog:cancel", "dialog:no", "dialog:yes", "dialogresponse"};

}  // namespace

ZPNDialog::ZPNDialog(ZPNAppBase* app, VTMainTask* mainTask, VTScreen* screen, DFBInputHandler* input,
                     const VTRect& rect, std::unique_ptr<VTSurface> surface)
    : ZPNView(app, "dialog", mainTask, screen, input, rect, std::move(surface), kDialogStyle) {}

void ZPNDialog::InstallHotKey() {
    RegisterHotKey(kBackKey, [this] { StackViewPop(); });
    RegisterHotKey(kBackspaceKey, [this] { StackViewPop(); });
}

void ZPNDialog::ClearCommands() {
    for (const char* answer : kAnswers) {
        UnregisterCommand(answer);
    }
}

void ZPNDialog::Run(const std::string& script) {
    if (script.empty()) {
        VLOG_ERR("ZPNDialog::no room for the dialog's script\n");
        return;
    }
    ExecuteScript(script.c_str());
}

void ZPNDialog::ShowExitDialog() {
    ClearCommands();
    const Command close = [this](std::string&) { StackViewPop(); };
    RegisterCommand("dialog:cancel", close);
    RegisterCommand("dialog:no", close);
    RegisterCommand("dialog:yes", [this](std::string&) {
        StackViewPop();
        GetApp()->QuitApp();
    });
    Run("init_quit_dialog();");
    StackViewTop();
}

void ZPNDialog::ShowBookmarkDialog(const std::string& title, const std::string& icon,
                                   const std::string& url) {
    ClearCommands();
    const Command close = [this](std::string&) { StackViewPop(); };
    RegisterCommand("dialog:cancel", close);
    RegisterCommand("dialog:no", close);
    RegisterCommand("dialog:yes", [this](std::string&) {
        StackViewPop();
        SaveBookmark();
    });
    m_title = title;
    m_icon = icon;
    m_url = url;
    Run(DialogScript::Call("init_bookmark_dialog", {title, icon, url}));
    StackViewTop();
}

void ZPNDialog::SaveBookmark() {
    ZPNHisBookView* lists = GetApp()->GetHisBookView();
    if (lists != nullptr && !lists->SaveEntry(false, m_title, m_icon, m_url)) {
        VLOG_ERR("ZPNDialog::the bookmark of %s was not saved\n", m_url.c_str());
    }
}

void ZPNDialog::PopupGenericDialog(ZPNDialogClient* client, int type, const std::string& title,
                                   const std::string& message) {
    VLOG_DBG("PopupGenericDialog(%d, %s, %s)\n", type, title.c_str(), message.c_str());
    ClearCommands();
    m_client = client != nullptr ? client->GetDialogClientWeakPtr() : WeakPtr<ZPNDialogClient>();
    RegisterCommand("dialogresponse", [this](std::string& text) { OnDialogResponse(text); });
    Run(DialogScript::Call("init_dialog", {std::to_string(type), title, message}));
    StackViewTop();
}

void ZPNDialog::OnDialogResponse(std::string& text) {
    VLOG_OUT("OnDialogResponse msg is %s\n", text.c_str());
    WeakPtr<ZPNDialogClient> client = m_client;
    m_client = WeakPtr<ZPNDialogClient>();
    if (ZPNDialogClient* waiting = client.get()) {
        waiting->OnDialogResponse(text);
    }
    VLOG_DBG("OnDialogResponse msg is done %s\n", text.c_str());
    StackViewPop();
}
