// A process manager of the tests' own that runs the built-in browser on the board with the toolbar page it
// is given and the browser's site settings. It prints "started" or "failed", then "ended" when the browser
// goes.
#include <cstdio>
#include <memory>
#include <string>

#include "app/DFBContextedAppMgr.h"
#include "base/GMainTask.h"
#include "browser/ZPNApp.h"
#include "web/VTSitePatchImpl.h"

namespace {

class BrowserManager : public DFBContextedAppMgr {
public:
    explicit BrowserManager(std::string url)
        : DFBContextedAppMgr(&GMainTask::Instance()), m_url(std::move(url)) {}
    ~BrowserManager() override { SetCurrentApp(nullptr); }

protected:
    void RunLoop() override { MainTask()->Run(); }
    void DoStartDefaultApp() override { DoStartNextApp(); }
    void DoStartNextApp() override {
        if (m_started) {
            printf("ended\n");
            fflush(stdout);
            Shutdown();
            return;
        }
        m_started = true;
        if (!InitAppCtx(nullptr)) {
            fprintf(stderr, "no application context\n");
            Shutdown();
            return;
        }
        m_patch = LoadSitePatch("zpn.json");
        auto app = std::make_unique<ZPNApp>(this, m_url, true);
        app->SetSitePatch(m_patch.get());
        DFBApp* browser = app.get();
        SetCurrentApp(std::move(app));
        const bool started = browser->Start();
        printf(started ? "started\n" : "failed\n");
        fflush(stdout);
        if (!started) {
            Shutdown();
        }
    }
    void DoSendCommand(const std::string& command, const std::string& argument) override {
        printf("command %s|%s\n", command.c_str(), argument.c_str());
        fflush(stdout);
    }

private:
    std::string m_url;
    std::unique_ptr<VTSitePatchImpl> m_patch;
    bool m_started = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: browser_client URL\n");
        return 2;
    }
    BrowserManager manager(argv[1]);
    return manager.Start(argc, argv, false) ? 0 : 2;
}
