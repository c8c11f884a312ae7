#include "display/VTViewTree.h"

#include <algorithm>
#include <vector>

#include "base/GMainTask.h"
#include "base/Log.h"
#include "display/VTView.h"

VELTO_LOG_MODULE("window");

VTViewTree::VTViewTree() {
    VLOG_DBG("Create Tree[%p]\n", static_cast<void*>(this));
}

VTViewTree::~VTViewTree() {
    VLOG_DBG("Destroy Tree[%p]\n", static_cast<void*>(this));
}

void VTViewTree::SetObserver(VTViewTreeObserver* observer) {
    VT_AutoLock lock(m_lock);
    m_observer = observer;
}

VTViewTree::ViewList* VTViewTree::ListOf(int stackClass) {
    switch (static_cast<StackClass>(stackClass)) {
        case StackClass::Topmost:
            return &m_topmost;
        case StackClass::Normal:
            return &m_normal;
        default:
            return &m_bottom;
    }
}

VTViewTree::ViewList* VTViewTree::Find(VTView* view) {
    for (ViewList* list : {&m_topmost, &m_normal, &m_bottom}) {
        if (std::find(list->begin(), list->end(), view) != list->end()) {
            return list;
        }
    }
    return nullptr;
}

bool VTViewTree::AppendView(VTView* view, int stackClass) {
    VT_ASSERT_ON_MAIN_LOOP();
    if (stackClass < static_cast<int>(StackClass::Topmost) ||
        stackClass > static_cast<int>(StackClass::Bottom)) {
        VLOG_ERR("View[%s]::invalid stack class[%d]\n", ViewName(view), stackClass);
        return false;
    }
    VT_AutoLock lock(m_lock);
    if (Find(view) != nullptr) {
        VLOG_ERR("ViewTree[%p]::lookup view[%s] failed\n", static_cast<void*>(this), ViewName(view));
        return false;
    }
    ListOf(stackClass)->push_front(view);
    if (view->IsVisible()) {
        MarkDirty(true);
    }
    return true;
}

bool VTViewTree::RemoveView(VTView* view) {
    VT_ASSERT_ON_MAIN_LOOP();
    if (view != nullptr && view->IsVisible()) {
        // What the view covered shows again: repaint it, less what the views above still cover.
        RefreshRect(view->GetRect(), view);
    }
    VT_AutoLock lock(m_lock);
    ViewList* list = Find(view);
    if (list == nullptr) {
        VLOG_ERR("ViewTree[%p]::lookup view[%s] failed\n", static_cast<void*>(this), ViewName(view));
        return false;
    }
    VLOG_DBG("ViewTree[%p]::remove view[%s]\n", static_cast<void*>(this), ViewName(view));
    list->remove(view);
    if (m_focused == view) {
        m_focused = nullptr;
    }
    if (view->IsVisible()) {
        MarkDirty(true);
    }
    return true;
}

bool VTViewTree::ShowView(VTView* view) {
    VT_ASSERT_ON_MAIN_LOOP();
    return MarkShownOrHidden(view, "show");
}

bool VTViewTree::HideView(VTView* view) {
    VT_ASSERT_ON_MAIN_LOOP();
    return MarkShownOrHidden(view, "hide");
}

bool VTViewTree::MarkShownOrHidden(VTView* view, const char* action) {
    VT_ASSERT(view);
    VT_AutoLock lock(m_lock);
    if (Find(view) == nullptr) {
        VLOG_ERR("ViewTree[%p]::lookup view[%s] failed\n", static_cast<void*>(this), ViewName(view));
        return false;
    }
    VLOG_DBG("ViewTree[%p] %s view[%s]\n", static_cast<void*>(this), action, ViewName(view));
    MarkDirty(true);
    return true;
}

bool VTViewTree::FocusView(VTView* view) {
    VT_ASSERT_ON_MAIN_LOOP();
    VT_AutoLock lock(m_lock);
    if (view != nullptr && view == m_focused) {
        return true;
    }
    ViewList* list = view != nullptr ? Find(view) : nullptr;
    if (list == nullptr) {
        VLOG_ERR("ViewTree[%p]::lookup view[%s] failed\n", static_cast<void*>(this), ViewName(view));
        return false;
    }
    if (list != &m_normal) {
        VLOG_ERR("ViewTree[%p]::focus view[%s] denied\n", static_cast<void*>(this), ViewName(view));
        return false;
    }
    if (m_focused != nullptr) {
        VLOG_DBG("ViewTree[%p]::unfocus view[%s]\n", static_cast<void*>(this), ViewName(m_focused));
        m_focused->OnChangeFocus(false);
    }
    m_focused = view;
    VLOG_DBG("ViewTree[%p]::focus view[%s]\n", static_cast<void*>(this), ViewName(view));
    view->OnChangeFocus(true);
    return true;
}

bool VTViewTree::StackView(VTView* view, VTView* other, bool top) {
    ViewList* list = ListOf(view->GetStackClass());
    auto lookupFailed = [this](VTView* missing) {
        VLOG_ERR("ViewTree[%p]::lookup view[%s] failed\n", static_cast<void*>(this), ViewName(missing));
        return false;
    };
    auto at = std::find(list->begin(), list->end(), view);
    if (at == list->end()) {
        return lookupFailed(view);
    }
    if (other == view) {
        // Taken out, the view could not be found again to stand beside itself.
        VLOG_ERR("ViewTree[%p]::view[%s] cannot be stacked against itself\n", static_cast<void*>(this),
                 ViewName(view));
        return false;
    }
    if (other != nullptr && std::find(list->begin(), list->end(), other) == list->end()) {
        return lookupFailed(other);
    }
    list->erase(at);
    if (other == nullptr) {
        if (top) {
            list->push_front(view);
        } else {
            list->push_back(view);
        }
    } else {
        auto place = std::find(list->begin(), list->end(), other);
        list->insert(top ? place : std::next(place), view);
    }
    if (view->IsVisible()) {
        MarkDirty(true);
    }
    return true;
}

bool VTViewTree::StackTop(VTView* view, VTView* other) {
    VT_ASSERT_ON_MAIN_LOOP();
    VT_ASSERT(view);
    VT_AutoLock lock(m_lock);
    if (!StackView(view, other, true)) {
        VLOG_ERR("ViewTree[%p]::view[%s] stack(%d) error\n", static_cast<void*>(this), ViewName(view),
                 view->GetStackClass());
        return false;
    }
    return true;
}

bool VTViewTree::StackBottom(VTView* view, VTView* other) {
    VT_ASSERT_ON_MAIN_LOOP();
    VT_ASSERT(view);
    VT_AutoLock lock(m_lock);
    if (!StackView(view, other, false)) {
        VLOG_ERR("View[%s] stack error\n", ViewName(view));
        return false;
    }
    return true;
}

bool VTViewTree::ViewUpdated(VTView* view, bool) {
    VT_ASSERT(view);
    VT_AutoLock lock(m_lock);
    if (Find(view) == nullptr) {
        VLOG_ERR("ViewTree[%p]::lookup view[%s] failed\n", static_cast<void*>(this), ViewName(view));
        return false;
    }
    VLOG_LOG("ViewTree[%p]::view[%s] updated\n", static_cast<void*>(this), ViewName(view));
    MarkDirty(true);
    return true;
}

void VTViewTree::MarkDirty(bool) {
    m_dirty = true;
    if (m_observer != nullptr) {
        m_observer->OnTreeDirty(this);
    }
}

void VTViewTree::RefreshTree(const VTRect& rect) {
    VT_ASSERT_ON_MAIN_LOOP();
    VLOG_LOG("ViewTree[%p]::RefreshTree(%d,%d,%d,%d)\n", static_cast<void*>(this), rect.x, rect.y, rect.w,
             rect.h);
    bool dirty = false;
    {
        VT_AutoLock lock(m_lock);
        dirty = m_dirty;
        m_dirty = false;
    }
    if (dirty) {
        OnPaintTree();
    }
}

void VTViewTree::RefreshRect(const VTRect& rect, VTView* above) {
    VTRegion region(rect);
    RefreshRegion(region, above);
}

void VTViewTree::RefreshRegion(VTRegion& region, VTView* above) {
    if (above != nullptr) {
        // Painting order: bottom, normal, topmost, each from its back. Everything after `above` covers it.
        bool passed = false;
        for (const ViewList* list : {&m_bottom, &m_normal, &m_topmost}) {
            for (auto it = list->rbegin(); it != list->rend(); ++it) {
                if (passed && (*it)->IsVisible()) {
                    (*it)->CollectDirtyRegion(region);
                }
                passed = passed || *it == above;
            }
        }
    }
    AddDirtyRegion(region);
}

void VTViewTree::AddDirtyRegion(const VTRegion& region) {
    VT_AutoLock lock(m_lock);
    m_dirtyRegion.Union(region);
    m_dirtyRegion.CollapseToBounds();
}

void VTViewTree::OnPaintTree() {
    VLOG_LOG("ViewTree[%p] painting begin\n", static_cast<void*>(this));
    UpdateRegions();
    BeginPaint();
    PaintViews(m_bottom, "bottom");
    PaintViews(m_normal, "normal");
    PaintViews(m_topmost, "topmst");
    EndPaint();
    VLOG_LOG("ViewTree[%p] painting end\n", static_cast<void*>(this));
}

void VTViewTree::UpdateRegions() {
    VT_AutoLock lock(m_lock);
    VTRegion accumulated;
    for (const ViewList* list : {&m_bottom, &m_normal, &m_topmost}) {
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            if ((*it)->IsVisible()) {
                (*it)->CollectDirtyRegion(accumulated);
            }
        }
    }
    accumulated.Optimize();
    m_dirtyRegion.Union(accumulated);
    m_dirtyRegion.Optimize();
    for (const ViewList* list : {&m_topmost, &m_normal, &m_bottom}) {
        for (VTView* view : *list) {
            if (view->IsVisible()) {
                view->AssignPaintRegion(m_dirtyRegion);
            }
        }
    }
    m_dirtyRegion.Clear();
}

void VTViewTree::PaintViews(const ViewList& list, const char* name) {
    VLOG_LOG("ViewTree[%p]::PaintViews[%s] .........{\n", static_cast<void*>(this), name);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->IsVisible()) {
            VLOG_LOG("ViewTree[%p]::PaintViews[%s] [%s]\n", static_cast<void*>(this), name, ViewName(*it));
            PaintView(*it);
        }
    }
    VLOG_LOG("ViewTree[%p]::PaintViews[%s] .........}\n", static_cast<void*>(this), name);
}

bool VTViewTree::OnEvent(const VTEvent& event) {
    VT_ASSERT_ON_MAIN_LOOP();
    VLOG_LOG("ViewTree[%p] process event [%d]\n", static_cast<void*>(this), event.type);
    if (!event.IsKey()) {
        return RoutePointer(event);
    }
    if (OnBeforeKeyEvent(event)) {
        VLOG_LOG("ViewTree[%p] handled keyboard event\n", static_cast<void*>(this));
        return true;
    }
    if (m_focused == nullptr) {
        OnDefaultKeyEvent(event);
        return false;
    }
    VLOG_LOG("ViewTree[%p] forward keyboard event to view[%s]\n", static_cast<void*>(this),
             ViewName(m_focused));
    m_focused->OnEvent(event);
    return false;
}

bool VTViewTree::RoutePointer(const VTEvent& event) {
    if (OnBeforeMouseEvent(event)) {
        VLOG_LOG("ViewTree[%p] handled mouse event\n", static_cast<void*>(this));
        return true;
    }
    // A copy: a view may remove itself or others while it handles the event.
    const std::vector<VTView*> views(m_normal.begin(), m_normal.end());
    for (VTView* view : views) {
        if (std::find(m_normal.begin(), m_normal.end(), view) == m_normal.end()) {
            continue;
        }
        const VTRect& rect = view->GetRect();
        if (!view->IsVisible() || !rect.Contains(event.x, event.y) || !AcceptsMouse(view)) {
            continue;
        }
        if (!view->IsFocused() && event.button == static_cast<int32_t>(VTButton::Left) &&
            event.action == static_cast<int32_t>(VTAction::Press)) {
            view->Focus();
        }
        VTEvent local = event;
        local.x -= rect.x;
        local.y -= rect.y;
        VLOG_LOG("ViewTree[%p] forward mouse(%d,%d) event to view[%s]\n", static_cast<void*>(this), local.x,
                 local.y, ViewName(view));
        if (view->OnEvent(local)) {
            return true;
        }
    }
    return OnDefaultMouseEvent(event);
}

bool VTViewTree::OnDefaultKeyEvent(const VTEvent&) {
    VLOG_DBG("Tree[%p] ignore systen keyboard event\n", static_cast<void*>(this));
    return false;
}

bool VTViewTree::OnDefaultMouseEvent(const VTEvent&) {
    VLOG_DBG("Tree[%p] ignore systen mouse event\n", static_cast<void*>(this));
    return false;
}

bool VTViewTree::AcceptsMouse(VTView* view) {
    return view->IsOpaque();
}
