#include "velto/ShellFactory.h"

#include "browser/ZPNApp.h"
#include "shell/ZPNPirelApp.h"
#include "shell/ZPNWebApp.h"

std::unique_ptr<DFBAppBase> CreateShellApp(DFBAppMgr* manager, const std::string& type,
                                           const std::string& name, const std::string& url) {
    if (type == "home" || type == "web" || type == "sto") {
        return std::make_unique<ZPNWebApp>(manager, name, url, true);
    }
    if (type == "pirel") {
        return std::make_unique<ZPNPirelApp>(manager, name, url, true);
    }
    if (type == "zpn") {
        return std::make_unique<ZPNApp>(manager, url, true);
    }
    return nullptr;
}
