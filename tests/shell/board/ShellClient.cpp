// Runs one shell on the board: "web URL" or "pirel URL"; every platform message of its page is logged by the
// page.
#include <cstdio>
#include <memory>
#include <string>

#include "display/DFBContext.h"
#include "shell/ZPNPirelApp.h"
#include "shell/ZPNWebApp.h"
#include "support/app/SingleAppManager.h"

namespace {

class ShellManager : public SingleAppManager {
public:
    ShellManager(std::string type, std::string url) : m_type(std::move(type)), m_url(std::move(url)) {}

protected:
    std::unique_ptr<DFBApp> MakeApp() override {
        if (m_type == "pirel") {
            return std::make_unique<ZPNPirelApp>(this, "PIREL", m_url, true);
        }
        return std::make_unique<ZPNWebApp>(this, "WEB", m_url, true);
    }

private:
    std::string m_type;
    std::string m_url;
};

}  // namespace

int main(int argc, char** argv) {
    EndDirectFBWithProcess();
    if (argc < 3) {
        fprintf(stderr, "usage: shell_client web|pirel URL\n");
        return 2;
    }
    ShellManager manager(argv[1], argv[2]);
    return manager.Start(argc, argv, false) ? 0 : 2;
}
