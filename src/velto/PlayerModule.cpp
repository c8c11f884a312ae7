#include "velto/PlayerModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "base/Log.h"

VELTO_LOG_MODULE("player");

namespace {

// Beside the program's other libraries, and only there; empty when the program can't be found.
std::string ModulePath() {
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string() : (program.parent_path().parent_path() / "lib" / kPlayerModule).string();
}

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
        // Never unloaded: the engine keeps the module's factory, and its threads may outlive the last page.
        const std::string path = ModulePath();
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
