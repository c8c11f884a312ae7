#include "shell/ZPNPirelApp.h"

#include "base/Log.h"

VELTO_LOG_MODULE("webapp");

ZPNPirelApp::ZPNPirelApp(DFBAppMgr* manager, const std::string& name, const std::string& url, bool flag)
    : ZPNShell(manager, name, url, flag) {
    VLOG_OUT("ZPNPirelApp[%p]::ZPNPirelApp:%s\n", static_cast<void*>(this), GetUrl().c_str());
}

ZPNPirelApp::~ZPNPirelApp() {
    ZPNShell::TermView();
    VLOG_OUT("ZPNPirelApp[%p]::~ZPNPirelApp:%s\n", static_cast<void*>(this), GetUrl().c_str());
}

void ZPNPirelApp::RegisterCommands(VTAppView& view) {
    view.RegisterCommand("window.close()", [this](std::string& value) { OnClose(value); });
    view.RegisterCommand("history_back", [this](std::string& value) { OnHistoryBack(value); });
}

void ZPNPirelApp::InstallHotKey() {
    RegisterHotKey(DIKS_EXIT, [this](bool& handled) { RequestQuitApp(handled); });
    RegisterHotKey(DIKS_F12, [this](bool& handled) { RequestShutdown(handled); });
    RegisterHotKey(DIKS_F5, [this](bool& handled) { RequestReload(handled); });
    RegisterHotKey(DIKS_F6, [this](bool& handled) { RequestHistoryBack(handled); });
}

void ZPNPirelApp::RequestShutdown(bool& handled) {
    handled = true;
    Shutdown();
}

void ZPNPirelApp::RequestReload(bool& handled) {
    handled = true;
    View().Reload();
}
