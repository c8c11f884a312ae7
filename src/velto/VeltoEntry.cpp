#include "velto/VeltoEntry.h"

#include <webview.h>

#include <cstdio>

#include "base/GMainTask.h"
#include "cehtml/ObjectHandler.h"
#include "device/APMAgent.h"
#include "device/TVSourceManager.h"
#include "device/VeltoNetworkMonitor.h"
#include "velto/PlayerModule.h"
#include "velto/VeltoApp.h"
#include "velto/VeltoSVC.h"

namespace {

constexpr const char kVersion[] = "velto.79";
constexpr const char kCustomer[] = "Orvane(Sigmastar/dev)";
constexpr int kEngineGCLevel = 7;

}  // namespace

void PrintBanner(const char* product) {
    printf(
        "############################# VELTO ############################\n"
        "#\n"
        "#     Velto Product :  %s\n"
        "#\n"
        "#     Velto Version :  %s\n"
        "#\n"
        "#     Velto GitHash :  %s\n"
        "#\n"
        "#     Customer Name :  %s\n"
        "#\n"
        "#     VTSDK GitHash :  %s\n"
        "#\n"
        "################################################################\n",
        product, kVersion, VELTO_GIT_HASH, kCustomer, VELTO_ENGINE_GIT_HASH);
    fflush(stdout);
}

void RequestEngineGC() {
    webkit_request_gc(kEngineGCLevel);
}

int SupervisorMain(int argc, char** argv) {
    GMainTask& task = GMainTask::Instance();
    APMAgent::Instance().Join("VeltoSVC", new VeltoTask("exitsig", &GMainTask::Stop, &task));
    bool started = false;
    {
        VeltoSVC supervisor;
        started = supervisor.Start(argc, argv, true);
    }
    APMAgent::Instance().Exit();
    return started ? kExitStopped : kExitStartFailed;
}

int ApplicationMain(int argc, char** argv) {
    APMAgent::Instance().Connect("VeltoApp");
    bool started = false;
    {
        TVSourceManager sources;
        InstallPlayerModule();
        webview_install_plugin_factory(nullptr, GetObjectHandler());
        {
            VeltoApp application;
            started = application.Start(argc, argv, true) && !application.StartFailed();
            // Its thread uses what the application made: joined before any of it goes.
            VeltoNetworkMonitor::Instance().StopMonitor();
        }
        // The factories outlive the application and every page that it made.
        webview_install_plugin_factory(nullptr, nullptr);
        UninstallPlayerModule();
    }
    APMAgent::Instance().Exit();
    return started ? kExitStopped : kExitStartFailed;
}
