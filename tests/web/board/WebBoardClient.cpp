// A web application view on the board's screen: loads the URL it is given, prints every platform message
// of the page as "name|value", and ends on EXIT or SIGTERM. Built with VELTO_TEST_MEDIA, it plays the
// page's media and its video objects as the application process does.
#include <glib-unix.h>

#include <cstdio>
#include <memory>

#include "base/GInputHandler.h"
#include "base/GMainTask.h"
#include "display/DFBContext.h"
#include "display/DFBInputHandler.h"
#include "display/DeviceConfig.h"
#include "display/VTScreen.h"
#include "web/VTAppView.h"
#ifdef VELTO_TEST_MEDIA
#include "cehtml/ObjectHandler.h"
#include "media/DemuxerRegistry.h"
#include "media/VeltoPlayerFactoryImpl.h"
#include "mi_sys.h"
#include "webview.h"
#endif

namespace {

class PrintingView : public VTAppView {
public:
    using VTAppView::VTAppView;
    void OnPlatformMessage(const char* name, const char* value) override {
        printf("%s|%s\n", name, value);
        fflush(stdout);
        VTAppView::OnPlatformMessage(name, value);
    }
    void OnViewEvent(const char* name, const char* value) override {
        printf("%s|%s\n", name, value);
        fflush(stdout);
        VTAppView::OnViewEvent(name, value);
    }
};

// One render per loop pass in which the tree became dirty, from the main task's idle slot.
class RenderScheduler : public VTViewTreeObserver {
public:
    explicit RenderScheduler(VTScreen* screen) : m_render("render", &VTScreen::Render, screen) {}
    void OnTreeDirty(VTViewTree*) override { GMainTask::Instance().OnIdle(&m_render); }

private:
    VeltoTask m_render;
};

}  // namespace

int main(int argc, char** argv) {
    EndDirectFBWithProcess();
    if (argc < 2) {
        fprintf(stderr, "usage: web_board_client URL\n");
        return 2;
    }
    GMainTask& loop = GMainTask::Instance();
    std::unique_ptr<DFBSurfaceProvider> provider = CreateSurfaceProvider(argc, argv);
    std::unique_ptr<VTSurface> surface =
        provider ? DeviceConfig::GetDefaultScreenSurface(provider.get()) : nullptr;
    if (!surface) {
        fprintf(stderr, "no screen\n");
        return 2;
    }
#ifdef VELTO_TEST_MEDIA
    MI_SYS_Init();
    InitDemuxerRegistry();
    InitVideoPlayback();
    webview_install_plugin_factory(nullptr, GetObjectHandler());
#endif
    {
        VTScreen screen(surface.get());
        RenderScheduler scheduler(&screen);
        screen.SetObserver(&scheduler);
        const VTRect full(0, 0, surface->GetWidth(), surface->GetHeight());
        PrintingView view("board", &loop, &screen, full, provider->CreateMemorySurface(full.w, full.h),
                          0xFFFFFFFF);
        view.SetPageEventsEnabled(true);
        view.Show();
        view.Focus();
        view.LoadURL(argv[1]);

        DFBInputHandler input(provider->GetInput(), &screen);
        input.SetDFBEventCallback([&loop](const DFBEvent& event) {
            if (event.input.type == DIET_KEYPRESS && event.input.key_symbol == DIKS_EXIT) {
                loop.Stop();
                return true;
            }
            return false;
        });
        GInputHandler<DFBEvent, DFBInputHandler::kBatch> reader(&input);
        loop.WatchFile(&reader);
        g_unix_signal_add(
            SIGTERM,
            [](gpointer) {
                GMainTask::Instance().Stop();
                return G_SOURCE_REMOVE;
            },
            nullptr);
        loop.Run();
        loop.WatchFile(nullptr);
    }
#ifdef VELTO_TEST_MEDIA
    webview_install_plugin_factory(nullptr, nullptr);
    TermVideoPlayback();
    TermDemuxerRegistry();
    MI_SYS_Exit();
#endif
    provider->CleanDisplaySurfaceContext();
    surface.reset();
    return 0;
}
