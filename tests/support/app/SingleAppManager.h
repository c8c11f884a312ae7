#pragma once

/// A process manager of the tests' own that runs one application on the board. It prints "started" or
/// "failed", each command the application sends ("command NAME|VALUE"), and "ended" when the application
/// goes, and then ends the process.

#include <cstdio>
#include <memory>
#include <string>

#include "app/DFBApp.h"
#include "app/DFBContextedAppMgr.h"
#include "base/GMainTask.h"

class SingleAppManager : public DFBContextedAppMgr {
public:
    SingleAppManager() : DFBContextedAppMgr(&GMainTask::Instance()) {}

protected:
    /// The application to run, made once the application context stands.
    virtual std::unique_ptr<DFBApp> MakeApp() = 0;

    void RunLoop() override { MainTask()->Run(); }
    void DoStartDefaultApp() override { DoStartNextApp(); }
    void DoStartNextApp() override {
        if (m_started) {
            Say("ended\n");
            Shutdown();
            return;
        }
        m_started = true;
        if (!InitAppCtx(nullptr)) {
            fprintf(stderr, "no application context\n");
            Shutdown();
            return;
        }
        std::unique_ptr<DFBApp> app = MakeApp();
        DFBApp* started = app.get();
        SetCurrentApp(std::move(app));
        if (!started->Start()) {
            Say("failed\n");
            Shutdown();
            return;
        }
        Say("started\n");
    }
    void DoSendCommand(const std::string& command, const std::string& argument) override {
        printf("command %s|%s\n", command.c_str(), argument.c_str());
        fflush(stdout);
    }

private:
    static void Say(const char* line) {
        fputs(line, stdout);
        fflush(stdout);
    }

    bool m_started = false;
};
