#include "FrameSink.h"

#include <wayland-server.h>
#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <algorithm>

namespace {

constexpr int64_t kFrameInterval = 1000000 / 60;  // microseconds

}  // namespace

FrameSink::FrameSink(int width, int height, DamageHandler damaged)
    : m_damaged(std::move(damaged)), m_width(std::max(width, 1)), m_height(std::max(height, 1)) {
    m_heldListener.listener.notify = OnHeldDestroyed;
    m_heldListener.sink = this;
    wl_list_init(&m_heldListener.listener.link);
    static const wpe_view_backend_exportable_fdo_client client = {nullptr, nullptr, OnExport, nullptr,
                                                                  nullptr};
    m_link = std::make_shared<ExportLink>();
    m_link->sink = this;
    m_exportable = wpe_view_backend_exportable_fdo_create(&client, m_link.get(),
                                                          static_cast<uint32_t>(std::max(width, 1)),
                                                          static_cast<uint32_t>(std::max(height, 1)));
    m_link->exportable = m_exportable;
    wpe_view_backend* backend = Backend();
    wpe_view_backend_add_activity_state(backend,
                                        wpe_view_activity_state_visible | wpe_view_activity_state_in_window);
}

FrameSink::~FrameSink() {
    Release();
    m_link->sink = nullptr;
    if (!m_handedOver) {
        wpe_view_backend_exportable_fdo_destroy(m_exportable);
    }
}

_WebKitWebViewBackend* FrameSink::CreateWebKitBackend() {
    m_handedOver = true;
    return webkit_web_view_backend_new(
        Backend(),
        [](gpointer data) {
            std::unique_ptr<std::shared_ptr<ExportLink>> link(
                static_cast<std::shared_ptr<ExportLink>*>(data));
            wpe_view_backend_exportable_fdo_destroy((*link)->exportable);
        },
        std::make_unique<std::shared_ptr<ExportLink>>(m_link).release());
}

wpe_view_backend* FrameSink::Backend() const {
    return wpe_view_backend_exportable_fdo_get_view_backend(m_exportable);
}

// A frame still waiting for its pacing is completed now, while WebKit's view can still hear of it.
void FrameSink::Release() {
    if (m_pacing != 0) {
        g_source_remove(m_pacing);
        m_pacing = 0;
        Acknowledge();
    }
    Hold(nullptr);
}

// Gives the frame held before back, and holds `buffer` until the next one or its end.
void FrameSink::Hold(wpe_fdo_shm_exported_buffer* buffer) {
    if (m_held != nullptr) {
        wl_list_remove(&m_heldListener.listener.link);
        wl_list_init(&m_heldListener.listener.link);
        wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(m_exportable, m_held);
    }
    m_held = buffer;
    if (m_held != nullptr) {
        wl_resource_add_destroy_listener(wpe_fdo_shm_exported_buffer_get_resource(m_held),
                                         &m_heldListener.listener);
    }
}

void FrameSink::OnHeldDestroyed(wl_listener* listener, void*) {
    FrameSink* self = reinterpret_cast<HeldListener*>(listener)->sink;
    wl_list_remove(&self->m_heldListener.listener.link);
    wl_list_init(&self->m_heldListener.listener.link);
    self->m_held = nullptr;
    self->m_tracker.Forget();
    if (self->m_damaged) {
        self->m_damaged(0, 0, self->m_width, self->m_height);
    }
}

void FrameSink::OnExport(void* data, wpe_fdo_shm_exported_buffer* buffer) {
    auto* link = static_cast<ExportLink*>(data);
    if (link->sink == nullptr) {
        wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(link->exportable, buffer);
        wpe_view_backend_exportable_fdo_dispatch_frame_complete(link->exportable);
        return;
    }
    link->sink->OnFrame(buffer);
}

void FrameSink::OnFrame(wpe_fdo_shm_exported_buffer* buffer) {
    // Completed first, so that WebKit draws the next frame while this one is compared with the last.
    Hold(buffer);
    int64_t wait = m_lastAcknowledged + kFrameInterval - g_get_monotonic_time();
    if (wait <= 0) {
        Acknowledge();
    } else if (m_pacing == 0) {
        m_pacing = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>((wait + 999) / 1000),
                                      OnFramePaced, this, nullptr);
    }

    wl_shm_buffer* next = wpe_fdo_shm_exported_buffer_get_shm_buffer(buffer);
    int width = wl_shm_buffer_get_width(next), height = wl_shm_buffer_get_height(next);
    int stride = wl_shm_buffer_get_stride(next);
    TileTracker::Box changed{0, 0, 0, 0};
    if (width > 0 && height > 0 && stride >= width * 4 &&
        wl_shm_buffer_get_format(next) == WL_SHM_FORMAT_ARGB8888) {
        wl_shm_buffer_begin_access(next);
        changed =
            m_tracker.Track(static_cast<const uint8_t*>(wl_shm_buffer_get_data(next)), width, height, stride);
        wl_shm_buffer_end_access(next);
    }
    if (!changed.Empty() && m_damaged) {
        m_damaged(changed.x0, changed.y0, changed.x1 - changed.x0, changed.y1 - changed.y0);
    }
}

gboolean FrameSink::OnFramePaced(gpointer data) {
    auto* self = static_cast<FrameSink*>(data);
    self->m_pacing = 0;
    self->Acknowledge();
    return G_SOURCE_REMOVE;
}

void FrameSink::Acknowledge() {
    m_lastAcknowledged = g_get_monotonic_time();
    wpe_view_backend_exportable_fdo_dispatch_frame_complete(m_exportable);
}

void FrameSink::Paint(cairo_t* cr, int x, int y, int width, int height, uint32_t background) const {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (m_held == nullptr) {
        double alpha = ((background >> 24) & 0xFF) / 255.0;
        cairo_set_source_rgba(cr, ((background >> 16) & 0xFF) / 255.0, ((background >> 8) & 0xFF) / 255.0,
                              (background & 0xFF) / 255.0, alpha);
        cairo_paint(cr);
        cairo_restore(cr);
        return;
    }
    wl_shm_buffer* buffer = wpe_fdo_shm_exported_buffer_get_shm_buffer(m_held);
    wl_shm_buffer_begin_access(buffer);
    cairo_surface_t* frame = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(wl_shm_buffer_get_data(buffer)), CAIRO_FORMAT_ARGB32,
        wl_shm_buffer_get_width(buffer), wl_shm_buffer_get_height(buffer), wl_shm_buffer_get_stride(buffer));
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(frame);
    wl_shm_buffer_end_access(buffer);
    cairo_restore(cr);
}
