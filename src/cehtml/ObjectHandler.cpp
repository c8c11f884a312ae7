#include "cehtml/ObjectHandler.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "cehtml/AirPlayer.h"
#include "cehtml/CachePlugin.h"
#include "cehtml/HomePagePlugin.h"
#include "cehtml/Mantis838.h"
#include "cehtml/OipfDrmAgent.h"

VELTO_LOG_MODULE("cehtml");

namespace {

using GetPluginFunction = VJSObject* (*)(const char* type, PluginClient* client);

constexpr const char* kDefaultPlugin = "lib/libveltoplugin.so";

}  // namespace

std::string ObjectHandler::PluginPath() {
    if (const char* path = getenv("VELTO_PLUGIN_PATCH")) {
        return path;
    }
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) {
        return kDefaultPlugin;
    }
    std::string program(self, static_cast<size_t>(length));
    // <prefix>/bin/veltoapp -> <prefix>/lib/libveltoplugin.so
    std::string folder = program.substr(0, program.rfind('/'));
    folder = folder.substr(0, folder.rfind('/'));
    return folder + "/" + kDefaultPlugin;
}

ObjectHandler::ObjectHandler() {
    const std::string path = PluginPath();
    m_library = dlopen(path.c_str(), RTLD_LAZY);
    if (m_library == nullptr) {
        VLOG_OUT("Open Customer Plugin lib [%s] fail!\n", path.c_str());
    }
}

ObjectHandler::~ObjectHandler() {
    if (m_library != nullptr) {
        dlclose(m_library);
    }
}

VJSObject* ObjectHandler::ResolveObject(webview_t* context, const char* type) {
    VLOG_DBG("ResolveObject(%s)\n", type != nullptr ? type : "");
    if (type == nullptr) {
        return nullptr;
    }
    if (strcmp(type, "velto/mantis-838") == 0) {
        return new Mantis838();
    }
    if (strcmp(type, "velto/airplay") == 0) {
        return static_cast<VJSVisualObject*>(new AirPlayer());
    }
    if (strcmp(type, "velto/cache") == 0) {
        return new CachePlugin();
    }
    if (strcmp(type, "velto/home") == 0) {
        VLOG_DBG("HomePagePlugin\n");
        return new HomePagePlugin();
    }
    if (strcmp(type, "application/oipfDrmAgent") == 0 || strcmp(type, "application/oipfdrmagent") == 0) {
        VLOG_DBG("OipfDrmAgent\n");
        return new OipfDrmAgent(context);
    }
    if (m_library != nullptr) {
        auto getPlugin = reinterpret_cast<GetPluginFunction>(dlsym(m_library, "GetPlugin"));
        if (getPlugin != nullptr) {
            return getPlugin(type, this);
        }
    }
    return nullptr;
}

bool ObjectHandler::PostTask(VeltoTask* task) {
    m_messages.PostMsg(task);
    return true;
}

ObjectHandler* GetObjectHandler() {
    static ObjectHandler handler;
    return &handler;
}
