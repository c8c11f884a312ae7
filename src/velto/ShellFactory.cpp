#include "velto/ShellFactory.h"

#include "velto/VeltoPageApp.h"

std::unique_ptr<DFBAppBase> CreateShellApp(DFBAppMgr* manager, const std::string& type,
                                           const std::string& name, const std::string& url) {
    if (type == "home" || type == "web" || type == "sto") {
        return std::make_unique<VeltoPageApp>(manager, name, url, true);
    }
    if (type == "pirel") {
        return std::make_unique<VeltoPageApp>(manager, name, url, true);
    }
    return nullptr;
}
