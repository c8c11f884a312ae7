#include "display/VTView.h"

#include <cstdio>

#include "base/Log.h"
#include "display/VTScreen.h"

VELTO_LOG_MODULE("window");

namespace {

int ValidStackClass(int stackClass) {
    return stackClass >= static_cast<int>(StackClass::Topmost) &&
                   stackClass <= static_cast<int>(StackClass::Bottom)
               ? stackClass
               : static_cast<int>(StackClass::Normal);
}

std::string NameOrAddress(const std::string& name, const void* view) {
    if (!name.empty()) {
        return name;
    }
    char address[32];
    snprintf(address, sizeof(address), "%p", view);
    return address;
}

}  // namespace

VTView::VTView(VTScreen* screen, const std::string& name, int x, int y, int w, int h, int stackClass,
               EventTarget* target)
    : m_stackClass(ValidStackClass(stackClass)),
      m_screen(screen),
      m_target(target),
      m_name(NameOrAddress(name, this)),
      m_rect(x, y, w, h) {
    m_rect.Normalize();
    VLOG_DBG("View[%s|%s]::%s(%p)\n", name.c_str(), m_name.c_str(), "VTView", static_cast<void*>(this));
    m_screen->AppendView(this, m_stackClass);
}

VTView::~VTView() {
    VLOG_DBG("View[%s]::%s(%p)\n", m_name.c_str(), "~VTView", static_cast<void*>(this));
    m_screen->RemoveView(this);
}

bool VTView::OnEvent(const VTEvent& event) {
    if (m_target != nullptr) {
        return m_target->OnEvent(event);
    }
    VLOG_DBG("View[%s]::%s(%d) ignored\n", m_name.c_str(), __func__, event.type);
    return false;
}

void VTView::Show() {
    VLOG_DBG("View[%s]::%s\n", m_name.c_str(), __func__);
    m_visible = true;
    m_screen->ShowView(this);
    m_screen->RefreshRect(m_rect, this);
}

void VTView::Hide() {
    VLOG_DBG("View[%s]::%s\n", m_name.c_str(), __func__);
    m_visible = false;
    m_screen->HideView(this);
    m_screen->RefreshRect(m_rect, this);
}

void VTView::Focus() {
    VLOG_DBG("View[%s]::%s\n", m_name.c_str(), __func__);
    m_screen->FocusView(this);
    VLOG_DBG("View[%s]::%s ==> %d\n", m_name.c_str(), __func__, m_focused);
}

void VTView::ChangeRect(const VTRect& rect) {
    const VTRect old = m_rect;
    m_rect = rect;
    if (m_visible) {
        m_screen->ViewUpdated(this, true);
        m_screen->RefreshRect(old, this);
        m_screen->RefreshRect(m_rect, this);
    }
}

void VTView::MoveTo(int x, int y) {
    VLOG_DBG("View[%s]::%s(%d,%d)\n", m_name.c_str(), __func__, x, y);
    if (x == m_rect.x && y == m_rect.y) {
        return;
    }
    ChangeRect(VTRect(x, y, m_rect.w, m_rect.h));
}

void VTView::Resize(const VTRect& rect) {
    VLOG_DBG("View[%s]::%s(%d,%d,%d,%d)\n", m_name.c_str(), __func__, rect.x, rect.y, rect.w, rect.h);
    VTRect normal = rect;
    normal.Normalize();
    if (normal == m_rect) {
        return;
    }
    ChangeRect(normal);
}

void VTView::StackTop(VTView* other) {
    VLOG_DBG("View[%s]::%s(%s)\n", m_name.c_str(), __func__, ViewName(other));
    m_screen->StackTop(this, other);
    m_screen->RefreshRect(m_rect, nullptr);
}

void VTView::StackBottom(VTView* other) {
    VLOG_DBG("View[%s]::%s(%s)\n", m_name.c_str(), __func__, ViewName(other));
    m_screen->StackBottom(this, other);
    m_screen->RefreshRect(m_rect, nullptr);
}

void VTView::Paint(VTSurface* target) {
    if (target == nullptr) {
        return;
    }
    VTRegion content;
    VTRegion paint;
    {
        VT_AutoLock lock(m_lock);
        content.Swap(m_contentDirty);
        paint.Swap(m_paintRegion);
    }
    content.Optimize();
    if (!content.IsEmpty()) {
        OnPaintContent(content);
    }
    if (!paint.IsEmpty()) {
        OnPaintView(target, paint);
    }
}

void VTView::OnContentUpdated(const VTRect& rect) {
    VLOG_LOG("View[%s]::%s(%d,%d,%d,%d)\n", m_name.c_str(), __func__, rect.x, rect.y, rect.GetRight(),
             rect.GetBottom());
    VT_AutoLock lock(m_lock);
    m_contentDirty.Union(rect);
}

void VTView::InvalidateRect(const VTRect& rect) {
    VLOG_LOG("View[%s]::%s(%d,%d,%d,%d)\n", m_name.c_str(), __func__, rect.x, rect.y, rect.GetRight(),
             rect.GetBottom());
    OnContentUpdated(rect);
    if (m_visible) {
        m_screen->ViewUpdated(this, false);
    }
}

void VTView::OnChangeFocus(bool focused) {
    VLOG_DBG("View[%s]::%s(%d)\n", m_name.c_str(), __func__, focused);
    m_focused = focused;
    OnFocusChanged(focused);
}

void VTView::SetPaintOption(bool optimize) {
    VLOG_DBG("View[%s]::%s(%d)\n", m_name.c_str(), __func__, optimize);
    m_optimize = optimize;
    if (!optimize) {
        VLOG_WRN(
            "View[%s]::disabled paint optimization, which may slow downsystem painting performance in "
            "multi-window cases",
            m_name.c_str());
    }
}

void VTView::ContentRegion(VTRegion& out) {
    out.Clear();
    out.Union(m_rect);
}

void VTView::OpaqueRegion(VTRegion& out) {
    out.Clear();
    out.Union(m_rect);
}

void VTView::CollectDirtyRegion(VTRegion& accumulated) {
    VT_AutoLock lock(m_lock);
    VTRegion opaque;
    OpaqueRegion(opaque);
    accumulated.Subtract(opaque);
    VTRegion change = m_optimize ? VTRegion(m_contentDirty.GetBounds()) : m_contentDirty;
    change.Translate(m_rect.x, m_rect.y);
    accumulated.Union(change);
}

void VTView::AssignPaintRegion(VTRegion& dirty) {
    VT_AutoLock lock(m_lock);
    VTRegion content;
    ContentRegion(content);
    RectList share;
    dirty.IntersectRegionInto(content, share, true);
    m_paintRegion.UnionRects(share);
    VTRegion opaque;
    OpaqueRegion(opaque);
    dirty.Subtract(opaque);
}
