#include "velto/PlayerModule.h"

#include <dlfcn.h>

#include <string>

#include "base/Log.h"
#include "base/Paths.h"

VELTO_LOG_MODULE("player");

namespace {

// Loads the module once, on the main loop, as the engine and the script objects ask for players there.
class LoadingFactory : public VeltoPlayerFactory {
public:
    void GetSupportedTypes(std::vector<std::string>& types) override {
        if (VeltoPlayerFactory* factory = Load()) {
            factory->GetSupportedTypes(types);
        }
    }
    VeltoPlayer* CreatePlayer(VeltoClient* client) override {
        VeltoPlayerFactory* factory = Load();
        return factory != nullptr ? factory->CreatePlayer(client) : nullptr;
    }
    void Stop() {
        if (m_started != nullptr) {
            m_entry->stop();
            m_started = nullptr;
        }
    }

private:
    VeltoPlayerFactory* Load() {
        if (m_started != nullptr || m_failed) {
            return m_started;
        }
        // From beside the program's other libraries, and only there. Never unloaded: the engine keeps the
        // module's factory, and its threads may outlive the last page.
        const std::string path = ProgramPrefixPath(std::string("lib/") + kPlayerModule);
        void* module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        m_entry = module != nullptr ? static_cast<const PlayerModuleEntry*>(dlsym(module, kPlayerModuleEntry))
                                    : nullptr;
        if (m_entry == nullptr) {
            VLOG_ERR("No players: %s\n", path.empty() ? "the program's folder is unknown" : dlerror());
            m_failed = true;
            return nullptr;
        }
        m_started = m_entry->start();
        return m_started;
    }

    const PlayerModuleEntry* m_entry = nullptr;
    VeltoPlayerFactory* m_started = nullptr;
    bool m_failed = false;
};

LoadingFactory g_factory;

}  // namespace

void InstallPlayerModule() {
    InstallVeltoPlayerFactory(&g_factory);
}

void UninstallPlayerModule() {
    g_factory.Stop();
    InstallVeltoPlayerFactory(nullptr);
}
