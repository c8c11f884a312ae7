// A view tree on the board's screen, in the screen mode that the environment names. It composes a scene,
// says "ready", prints each key its focused view receives and each click on the colour view, and ends on
// EXIT, whichever view has the focus, or on SIGTERM. The key 's' stops reading input: once a few hundred
// events wait it says "backlog", so that a test can end it with them unread. Every render after the
// first is announced with "rendered N".
#include <execinfo.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "base/GIOSource.h"
#include "base/GIdleSource.h"
#include "base/GInputHandler.h"
#include "display/CursorImages.h"
#include "display/DFBContext.h"
#include "display/DFBCursorFactory.h"
#include "display/DFBInputHandler.h"
#include "display/DeviceConfig.h"
#include "display/VTColorView.h"
#include "display/VTScreen.h"
#include "display/VeltoCursor.h"

namespace {

constexpr int kRenderPriority = 120;

// Prints the keys that reach the focused view.
class KeyPrinter : public EventTarget {
public:
    bool OnEvent(const VTEvent& event) override {
        if (event.type == static_cast<int32_t>(VTEventType::KeyDown)) {
            printf("key %d\n", event.key);
            fflush(stdout);
        }
        return true;
    }
};

// A window of its own surface, filled once with one premultiplied colour and copied or blended.
class SurfaceView : public VTWindow {
public:
    SurfaceView(VTScreen* screen, const char* name, const VTRect& rect, std::unique_ptr<VTSurface> surface,
                uint32_t argb, bool blend)
        : VTWindow(screen, name, rect, std::move(surface), 1, nullptr), m_argb(argb), m_blend(blend) {}
    bool IsOpaque() override { return !m_blend; }
    void OpaqueRegion(VTRegion& out) override {
        out.Clear();
        if (!m_blend) {
            out.Union(GetRect());
        }
    }

protected:
    void PaintContent(VTSurface* surface, const VTRect& rect) override {
        surface->FillRect(rect, (m_argb >> 16) & 0xFF, (m_argb >> 8) & 0xFF, m_argb & 0xFF, m_argb >> 24);
    }
    void CopyToTarget(VTSurface* target, int x, int y, const VTRect& source) override {
        if (m_blend) {
            Surface()->BlendTo(target, x, y, source);
        } else {
            Surface()->CopyTo(target, x, y, source);
        }
    }

private:
    uint32_t m_argb;
    bool m_blend;
};

// Reports a click on the colour view below it.
class ClickReporter : public VTColorView {
public:
    using VTColorView::VTColorView;
    bool OnEvent(const VTEvent& event) override {
        if (event.action == static_cast<int32_t>(VTAction::Release)) {
            printf("clicked %d %d\n", event.x, event.y);
            fflush(stdout);
        }
        return VTColorView::OnEvent(event);
    }
};

// Renders once per loop pass in which the tree became dirty, at the idle priority.
class RenderScheduler : public VTViewTreeObserver {
public:
    explicit RenderScheduler(VTScreen* screen)
        : m_screen(screen), m_render("render", &RenderScheduler::Run, this) {}
    void OnTreeDirty(VTViewTree*) override { m_idle.OnIdle(&m_render, kRenderPriority); }

private:
    void Run() {
        m_screen->Render();
        if (m_renders == 0) {
            printf("ready\n");
        } else {
            printf("rendered %d\n", m_renders);
        }
        ++m_renders;
        fflush(stdout);
    }

    VTScreen* m_screen;
    VeltoTask m_render;
    GIdleSource m_idle;
    int m_renders = 0;
};

// Events waiting in the descriptor that DirectFB's thread feeds; it blocks once the socket is full.
constexpr int kBacklog = 200;

gboolean ReportBacklog(gpointer fd) {
    int pending = 0;
    ioctl(GPOINTER_TO_INT(fd), FIONREAD, &pending);
    if (pending < kBacklog * static_cast<int>(sizeof(DFBEvent))) {
        return G_SOURCE_CONTINUE;
    }
    printf("backlog\n");
    fflush(stdout);
    return G_SOURCE_REMOVE;
}

// A crash says where it happened before it ends the program as it would have.
void ReportCrash(int signo) {
    static const char kHeader[] = "display_scene_client: crashed, backtrace:\n";
    (void)!write(STDERR_FILENO, kHeader, sizeof(kHeader) - 1);
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    raise(signo);
}

gboolean Quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    EndDirectFBWithProcess();
    // On a stack of its own, so that an overflowed stack is reported too.
    static char crashStack[64 * 1024];
    stack_t alternate{};
    alternate.ss_sp = crashStack;
    alternate.ss_size = sizeof(crashStack);
    sigaltstack(&alternate, nullptr);
    struct sigaction crash {};
    crash.sa_handler = &ReportCrash;
    crash.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int signo : {SIGSEGV, SIGBUS, SIGABRT, SIGILL}) {
        sigaction(signo, &crash, nullptr);
    }
    std::unique_ptr<DFBSurfaceProvider> provider = CreateSurfaceProvider(argc, argv);
    if (!provider) {
        fprintf(stderr, "no DirectFB\n");
        return 2;
    }
    std::unique_ptr<VTSurface> surface = DeviceConfig::GetDefaultScreenSurface(provider.get());
    if (!surface) {
        fprintf(stderr, "no screen surface\n");
        return 2;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    {
        VTScreen screen(surface.get());
        RenderScheduler scheduler(&screen);
        screen.SetObserver(&scheduler);

        KeyPrinter printer;
        VTColorView background(
            &screen, VTRect(0, 0, screen.GetSurface()->GetWidth(), screen.GetSurface()->GetHeight()), nullptr,
            2, nullptr);
        background.SetColor(0xFF202020u);
        background.Show();
        VTColorView red(&screen, VTRect(100, 100, 300, 200), nullptr, 1, nullptr);
        red.SetColor(0xFFFF0000u);
        red.Show();
        ClickReporter green(&screen, VTRect(300, 200, 300, 200), nullptr, 1, nullptr);
        green.SetColor(0xFF00FF00u);
        green.Show();
        SurfaceView glass(&screen, "glass", VTRect(700, 100, 200, 200),
                          provider->CreateMemorySurface(200, 200), 0x80FFFFFFu, true);
        glass.Show();
        SurfaceView hole(&screen, "hole", VTRect(700, 400, 200, 200), provider->CreateMemorySurface(200, 200),
                         0x00000000u, false);
        hole.Show();
        VTView keys(&screen, "keys", 0, 0, 0, 0, 1, &printer);
        keys.Show();
        keys.Focus();

        DFBCursorFactory cursors;
        IDirectFB* dfb = provider->GetContext()->Get();
        cursors.RegisterCursor(static_cast<int>(CursorType::Arrow), dfb, ArrowCursorInfo());
        cursors.RegisterCursor(static_cast<int>(CursorType::Hand), dfb, HandCursorInfo());
        VeltoCursor cursor(&screen, &cursors);
        cursor.ChangeCursor(static_cast<int>(CursorType::Arrow));
        screen.SetCursor(&cursor);
        screen.ShowCursor();

        DFBInputHandler input(provider->GetInput(), &screen);
        GInputHandler<DFBEvent, DFBInputHandler::kBatch> reader(&input);
        GIOSource watch;
        input.SetDFBEventCallback([loop, &watch, &input](const DFBEvent& event) {
            if (event.input.type != DIET_KEYPRESS) {
                return false;
            }
            if (event.input.key_symbol == DIKS_EXIT) {
                g_main_loop_quit(loop);
                return true;
            }
            if (event.input.key_symbol == DIKS_SMALL_S) {
                watch.WatchFile(nullptr);
                g_timeout_add(5, &ReportBacklog, GINT_TO_POINTER(input.GetFd()));
                return true;
            }
            return false;
        });
        watch.WatchFile(&reader);
        g_unix_signal_add(SIGTERM, &Quit, loop);

        g_main_loop_run(loop);
        watch.WatchFile(nullptr);
    }
    g_main_loop_unref(loop);
    provider->CleanDisplaySurfaceContext();
    surface.reset();
    return 0;
}
