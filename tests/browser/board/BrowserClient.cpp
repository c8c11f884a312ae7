// Runs the built-in browser on the board with the toolbar page it is given and the browser's site settings.
#include <cstdio>
#include <memory>
#include <string>

#include "browser/ZPNApp.h"
#include "display/DFBContext.h"
#include "support/app/SingleAppManager.h"
#include "web/VTSitePatchImpl.h"

namespace {

class BrowserManager : public SingleAppManager {
public:
    explicit BrowserManager(std::string url) : m_url(std::move(url)) {}
    ~BrowserManager() override { SetCurrentApp(nullptr); }  // before the site patch it borrows

protected:
    std::unique_ptr<DFBApp> MakeApp() override {
        m_patch = LoadSitePatch("zpn.json");
        auto app = std::make_unique<ZPNApp>(this, m_url, true);
        app->SetSitePatch(m_patch.get());
        return app;
    }

private:
    std::string m_url;
    std::unique_ptr<VTSitePatchImpl> m_patch;
};

}  // namespace

int main(int argc, char** argv) {
    EndDirectFBWithProcess();
    if (argc < 2) {
        fprintf(stderr, "usage: browser_client URL\n");
        return 2;
    }
    BrowserManager manager(argv[1]);
    return manager.Start(argc, argv, false) ? 0 : 2;
}
