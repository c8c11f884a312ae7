#include "display/DFBWindow.h"

#include "base/Log.h"
#include "display/DFBResources.h"

VELTO_LOG_MODULE("dfb");

DFBWindow::DFBWindow(IDirectFBDisplayLayer* layer, int x, int y, int width, int height)
    : m_bounds(x, y, width, height), m_window(dfb::CreateWindow(layer, x, y, width, height)) {
    if (m_window) {
        RefreshSurface();
        Hide();
    }
}

IDirectFBSurface* DFBWindow::RefreshSurface() {
    m_ownedSurface.Reset();
    m_surface = nullptr;
    if (m_window->GetSurface(m_window.get(), m_ownedSurface.Out()) != DFB_OK) {
        VLOG_ERR("Failed to get surface from window %p\n", static_cast<void*>(m_window.get()));
        m_ownedSurface.release();
        return nullptr;
    }
    m_surface = m_ownedSurface.get();
    return m_surface;
}

void DFBWindow::Show() {
    VT_ASSERT(m_window);
    m_shown = true;
    AlphaInternal(m_opacity);
}

void DFBWindow::Hide() {
    VT_ASSERT(m_window);
    m_shown = false;
    AlphaInternal(0);
}

bool DFBWindow::SetAlpha(uint8_t alpha) {
    VT_ASSERT(m_window);
    m_opacity = alpha;
    return m_shown ? AlphaInternal(alpha) : true;
}

bool DFBWindow::AlphaInternal(uint8_t alpha) {
    VT_ASSERT(m_window);
    if (m_window->SetOpacity(m_window.get(), alpha) != DFB_OK) {
        VLOG_ERR("Failed to set window %p alpha to %d\n", static_cast<void*>(m_window.get()), alpha);
        return false;
    }
    return true;
}

bool DFBWindow::Resize(int x, int y, int width, int height) {
    VT_ASSERT(m_window);
    const VTRect bounds(x, y, width, height);
    if (bounds == m_bounds) {
        return false;
    }
    if (m_window->SetBounds(m_window.get(), x, y, width, height) != DFB_OK) {
        VLOG_ERR("Failed to set window %p bounds to [%d, %d, %dW * %dH]\n",
                 static_cast<void*>(m_window.get()), x, y, width, height);
        return false;
    }
    m_bounds = bounds;
    return true;
}

bool DFBWindow::MoveTo(int x, int y) {
    VT_ASSERT(m_window);
    if (m_window->MoveTo(m_window.get(), x, y) != DFB_OK) {
        VLOG_ERR("Failed to move window to (%d, %d)\n", x, y);
        return false;
    }
    m_bounds.x = x;
    m_bounds.y = y;
    return true;
}

bool DFBWindow::StackTop(DFBWindow* other) {
    VT_ASSERT(m_window);
    if (other != nullptr) {
        m_window->PutAtop(m_window.get(), other->m_window.get());
    } else {
        m_window->RaiseToTop(m_window.get());
    }
    return true;
}

bool DFBWindow::StackBottom(DFBWindow* other) {
    VT_ASSERT(m_window);
    if (other != nullptr) {
        m_window->PutBelow(m_window.get(), other->m_window.get());
    } else {
        m_window->LowerToBottom(m_window.get());
    }
    return true;
}

bool DFBWindow::ViewInternal(int x, int y, int width, int height) {
    VT_ASSERT(m_window);
    DFBWindowGeometry geometry{};
    geometry.mode = DWGM_LOCATION;
    geometry.location = DFBLocation{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                    static_cast<float>(height)};
    if (m_window->SetDstGeometry(m_window.get(), &geometry) != DFB_OK) {
        VLOG_ERR("Failed to set window %p geomitry to [%d, %d, %dW * %dH]\n",
                 static_cast<void*>(m_window.get()), x, y, width, height);
        return false;
    }
    return true;
}

bool DFBWindow::Focus() {
    VT_ASSERT(m_window);
    if (m_window->RequestFocus(m_window.get()) != DFB_OK) {
        VLOG_ERR("Failed to focus window %p\n", static_cast<void*>(m_window.get()));
        return false;
    }
    return true;
}

bool DFBWindow::Flip() {
    VT_ASSERT(m_window);
    if (m_surface == nullptr) {
        return false;
    }
    m_surface->Flip(m_surface, nullptr, DSFLIP_NONE);
    return true;
}

std::unique_ptr<DFBWindow> CreateDFBWindow(IDirectFBDisplayLayer* layer, int x, int y, int width,
                                           int height) {
    auto window = std::make_unique<DFBWindow>(layer, x, y, width, height);
    return window->GetSurface() != nullptr ? std::move(window) : nullptr;
}
