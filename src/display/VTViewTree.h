#pragma once

/// The views of one screen in three stacking classes: what to repaint, in which order, and where input goes.
///
/// Views are borrowed: each adds itself when made and removes itself when destroyed. Main loop thread; the
/// lock guards the lists, the focus, the observer, the dirty flag and region. Lock order: the tree's lock,
/// then a view's. The observer's `OnTreeDirty` and the views' `OnChangeFocus` run under the tree's lock and
/// must not call back into the tree's locking operations.

#include <list>

#include "base/Lock.h"
#include "display/VTEvent.h"
#include "display/VTRegion.h"

class VTView;
class VTViewTree;

enum class StackClass : int32_t { Topmost = 0, Normal = 1, Bottom = 2 };

class VTViewTreeObserver {
public:
    virtual ~VTViewTreeObserver() = default;
    /// The tree has something to paint.
    virtual void OnTreeDirty(VTViewTree* tree) = 0;
};

class VTViewTree : public EventTarget {
public:
    VTViewTree();
    ~VTViewTree() override;
    VTViewTree(const VTViewTree&) = delete;
    VTViewTree& operator=(const VTViewTree&) = delete;

    /// Keys go to the focused view (the answer is always false); pointer events to the visible views of the
    /// normal class under the point, top first, each in its own coordinates, until one consumes it.
    bool OnEvent(const VTEvent& event) override;
    virtual void SetObserver(VTViewTreeObserver* observer);
    /// The view goes to the top of its class.
    virtual bool AppendView(VTView* view, int stackClass);
    /// A visible view leaves its area to be repainted by what lies beneath.
    virtual bool RemoveView(VTView* view);
    virtual bool ShowView(VTView* view);
    virtual bool HideView(VTView* view);
    /// Only a view of the normal class can have the focus.
    virtual bool FocusView(VTView* view);
    /// Directly above `other` (of the same class), or to the top of its class.
    virtual bool StackTop(VTView* view, VTView* other);
    virtual bool StackBottom(VTView* view, VTView* other);
    virtual bool ViewUpdated(VTView* view, bool flag);
    /// Paints once when the tree is dirty; `rect` only names the request in the log.
    virtual void RefreshTree(const VTRect& rect);
    virtual void RefreshRect(const VTRect& rect, VTView* above);
    /// Adds `region` to what must be repainted, less what the visible views above `above` cover.
    virtual void RefreshRegion(VTRegion& region, VTView* above);
    virtual void AddDirtyRegion(const VTRegion& region);
    virtual void MarkDirty(bool flag);

    VTView* GetFocusedView() const { return m_focused; }

protected:
    virtual void OnPaintTree();
    virtual void BeginPaint() = 0;
    virtual void EndPaint() = 0;
    virtual void PaintView(VTView* view) = 0;
    virtual void UpdateRegions();
    virtual bool OnBeforeKeyEvent(const VTEvent& event) { return false; }
    virtual bool OnBeforeMouseEvent(const VTEvent& event) { return false; }
    virtual bool OnDefaultKeyEvent(const VTEvent& event);
    virtual bool OnDefaultMouseEvent(const VTEvent& event);
    virtual bool AcceptsMouse(VTView* view);
    virtual VTRect GetBounds() = 0;

private:
    using ViewList = std::list<VTView*>;  // front is the top

    ViewList* ListOf(int stackClass);
    ViewList* Find(VTView* view);
    bool StackView(VTView* view, VTView* other, bool top);
    /// The view keeps its own visible flag: the tree only repaints. `action` names it in the log.
    bool MarkShownOrHidden(VTView* view, const char* action);
    void PaintViews(const ViewList& list, const char* name);
    bool RoutePointer(const VTEvent& event);

    VT_Mutex m_lock;  // guards the fields below
    bool m_dirty = false;
    VTView* m_focused = nullptr;
    VTViewTreeObserver* m_observer = nullptr;
    ViewList m_topmost;
    ViewList m_normal;
    ViewList m_bottom;
    VTRegion m_dirtyRegion;  // screen coordinates
};
