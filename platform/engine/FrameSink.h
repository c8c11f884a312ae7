#pragma once

#include <cairo.h>
#include <glib.h>
#include <stdint.h>
#include <wayland-server-core.h>

#include <functional>
#include <memory>

#include "TileTracker.h"

struct wpe_view_backend;
struct wpe_view_backend_exportable_fdo;
struct wpe_fdo_shm_exported_buffer;
struct _WebKitWebViewBackend;

/// Receives a view's frames as premultiplied ARGB32 shared memory, with no display. The latest frame is
/// held, not copied, until the next one replaces it, and painted from there. Frames are acknowledged at
/// most 60 times a second, so that an animation costs no more than the panel shows.
class FrameSink {
public:
    /// `damaged` hears of each area that differs from the previous frame, in page pixels.
    using DamageHandler = std::function<void(int x, int y, int width, int height)>;

    FrameSink(int width, int height, DamageHandler damaged);
    ~FrameSink();
    FrameSink(const FrameSink&) = delete;
    FrameSink& operator=(const FrameSink&) = delete;

    /// The back end for a new WebKit view, which destroys it with itself. Call once.
    _WebKitWebViewBackend* CreateWebKitBackend();
    wpe_view_backend* Backend() const;

    /// Replaces (x, y, width, height) of `cr` by the frame, or by `background` before the first frame.
    void Paint(cairo_t* cr, int x, int y, int width, int height, uint32_t background) const;

    /// Gives the held frame back: call before the WebKit view goes.
    void Release();

private:
    // What the exported back end calls with. WebKit may keep the back end after its view's sink is gone:
    // its frames then go straight back.
    struct ExportLink {
        FrameSink* sink = nullptr;
        wpe_view_backend_exportable_fdo* exportable = nullptr;
    };
    static void OnExport(void* data, wpe_fdo_shm_exported_buffer* buffer);
    static gboolean OnFramePaced(gpointer data);
    void OnFrame(wpe_fdo_shm_exported_buffer* buffer);
    void Hold(wpe_fdo_shm_exported_buffer* buffer);
    static void OnHeldDestroyed(wl_listener* listener, void* data);
    void Acknowledge();

    DamageHandler m_damaged;
    wpe_view_backend_exportable_fdo* m_exportable = nullptr;
    std::shared_ptr<ExportLink> m_link;  // shared with the WebKit back end, once there is one
    bool m_handedOver = false;           // the back end destroys the exported one
    wpe_fdo_shm_exported_buffer* m_held = nullptr;
    // Hears when the held frame's buffer goes with the web process that drew it.
    struct HeldListener {
        wl_listener listener;
        FrameSink* sink;
    } m_heldListener{};
    int m_width, m_height;
    int64_t m_lastAcknowledged = 0;  // monotonic microseconds
    guint m_pacing = 0;
    TileTracker m_tracker;  // of the held frame
};
