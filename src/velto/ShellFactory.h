#pragma once

#include <memory>
#include <string>

#include "app/DFBAppBase.h"

class DFBAppMgr;

/// The web application shells: "home", "web" and "sto" get the web shell named `name`, "pirel" the store
/// shell, "zpn" the built-in browser. Null for any other type. Each ends its process when it ends.
std::unique_ptr<DFBAppBase> CreateShellApp(DFBAppMgr* manager, const std::string& type,
                                           const std::string& name, const std::string& url);
