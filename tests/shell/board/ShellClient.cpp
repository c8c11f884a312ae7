// A process manager of the tests' own that runs one shell on the board: "web URL" or "pirel URL". It prints
// the commands the shell sends ("command NAME|VALUE"), every platform message of its page is logged by the
// page, and the process ends when the shell goes.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/DFBContextedAppMgr.h"
#include "base/GMainTask.h"
#include "shell/ZPNPirelApp.h"
#include "shell/ZPNWebApp.h"

namespace {

class ShellManager : public DFBContextedAppMgr {
public:
    ShellManager(std::string type, std::string url)
        : DFBContextedAppMgr(&GMainTask::Instance()), m_type(std::move(type)), m_url(std::move(url)) {}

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
        std::unique_ptr<DFBApp> app;
        if (m_type == "pirel") {
            app = std::make_unique<ZPNPirelApp>(this, "PIREL", m_url, true);
        } else {
            app = std::make_unique<ZPNWebApp>(this, "WEB", m_url, true);
        }
        DFBApp* shell = app.get();
        SetCurrentApp(std::move(app));
        printf(shell->Start() ? "started\n" : "failed\n");
        fflush(stdout);
    }
    void DoSendCommand(const std::string& command, const std::string& argument) override {
        printf("command %s|%s\n", command.c_str(), argument.c_str());
        fflush(stdout);
    }

private:
    std::string m_type;
    std::string m_url;
    bool m_started = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: shell_client web|pirel URL\n");
        return 2;
    }
    ShellManager manager(argv[1], argv[2]);
    return manager.Start(argc, argv, false) ? 0 : 2;
}
