#include "display/VTScreen.h"

#include "base/Log.h"
#include "display/VTSurface.h"
#include "display/VTView.h"

VELTO_LOG_MODULE("window");

VTScreen::VTScreen(VTSurface* surface) : m_surface(surface) {
    if (m_surface != nullptr) {
        m_bounds = VTRect(0, 0, m_surface->GetWidth(), m_surface->GetHeight());
    }
}

VTScreen::~VTScreen() = default;

void VTScreen::Render() {
    RefreshTree(m_bounds);
}

void VTScreen::SetCursor(VTView* cursor) {
    m_cursor = cursor;
    VLOG_DBG("Screen[%p]::Set Cursor[%s]\n", static_cast<void*>(this), ViewName(cursor));
}

void VTScreen::ShowCursor() {
    VLOG_DBG("Screen[%p]::Show Cursor[%s]\n", static_cast<void*>(this), ViewName(m_cursor));
    if (m_cursor != nullptr) {
        StackTop(m_cursor, nullptr);
        m_cursor->Show();
    }
}

void VTScreen::HideCursor() {
    VLOG_DBG("Screen[%p]::Hide Cursor[%s]\n", static_cast<void*>(this), ViewName(m_cursor));
    if (m_cursor != nullptr) {
        m_cursor->Hide();
    }
}

void VTScreen::MoveCursor(int x, int y) {
    if (m_cursor != nullptr) {
        VLOG_DBG("Cursor[%s] Move to (%d,%d)\n", ViewName(m_cursor), x, y);
        m_cursor->MoveTo(x, y);
    }
}

void VTScreen::CenterMouseCursor(int& x, int& y) {
    if (m_cursor == nullptr) {
        return;
    }
    x = m_bounds.w / 2;
    y = m_bounds.h / 2;
    VLOG_DBG("Cursor[%s] Move to (%d,%d)\n", ViewName(m_cursor), x, y);
    m_cursor->MoveTo(x, y);
}

bool VTScreen::RemoveView(VTView* view) {
    if (view != nullptr && view == m_cursor) {
        m_cursor = nullptr;
    }
    return VTViewTree::RemoveView(view);
}

void VTScreen::BeginPaint() {
    if (m_surface != nullptr) {
        m_surface->BeginPaint();
    }
}

void VTScreen::EndPaint() {
    if (m_surface != nullptr) {
        m_surface->EndPaint();
    }
}

void VTScreen::PaintView(VTView* view) {
    view->Paint(m_surface);
}

bool VTScreen::OnBeforeMouseEvent(const VTEvent& event) {
    if (event.action == static_cast<int32_t>(VTAction::Move) && m_cursor != nullptr) {
        VLOG_DBG("Screen[%p]::Move cursor to (%d,%d)\n", static_cast<void*>(this), event.x, event.y);
        m_cursor->MoveTo(event.x, event.y);
    }
    return false;
}

bool VTScreen::AcceptsMouse(VTView* view) {
    return view != m_cursor && view->IsOpaque();
}
