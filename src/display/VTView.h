#pragma once

/// A rectangle of the screen with a name, a stacking class and its own dirty bookkeeping; it belongs to one
/// screen for its whole life, joining it when made (hidden) and leaving when destroyed.
///
/// Main loop thread. The lock guards the regions; the tree calls `CollectDirtyRegion` and
/// `AssignPaintRegion` with its own lock held, so a view takes its lock only after the tree's.

#include <string>

#include "base/Lock.h"
#include "display/VTEvent.h"
#include "display/VTRegion.h"
#include "display/VTSurface.h"

class VTScreen;

class VTView : public EventTarget {
public:
    /// A class outside 0..2 becomes the normal class; an empty name becomes the view's address.
    VTView(VTScreen* screen, const std::string& name, int x, int y, int w, int h, int stackClass,
           EventTarget* target);
    ~VTView() override;
    VTView(const VTView&) = delete;
    VTView& operator=(const VTView&) = delete;

    /// The event target's answer; false without one.
    bool OnEvent(const VTEvent& event) override;
    virtual void Show();
    virtual void Hide();
    virtual void Focus();
    virtual void MoveTo(int x, int y);
    virtual void Resize(const VTRect& rect);
    virtual void StackTop(VTView* other);
    virtual void StackBottom(VTView* other);
    /// Repaints the changed content, then composes the paint region onto `target`.
    virtual void Paint(VTSurface* target);
    /// Records a change of content (view coordinates) without telling the screen.
    virtual void OnContentUpdated(const VTRect& rect);
    /// Records a change and, when visible, asks the screen to paint.
    virtual void InvalidateRect(const VTRect& rect);
    void InvalidateView() { InvalidateRect(VTRect(0, 0, m_rect.w, m_rect.h)); }
    /// Called by the tree only.
    virtual void OnChangeFocus(bool focused);
    /// Takes its share of the tree's dirty region, and removes from it what it covers.
    virtual void AssignPaintRegion(VTRegion& dirty);
    /// Removes what it covers from the region below it, and adds its own pending change.
    virtual void CollectDirtyRegion(VTRegion& accumulated);
    virtual bool IsOpaque() { return true; }
    virtual void ContentRegion(VTRegion& out);
    virtual void OpaqueRegion(VTRegion& out);
    /// Off: exact dirty regions instead of their bounds, at some cost in painting.
    void SetPaintOption(bool optimize);

    bool IsVisible() const { return m_visible; }
    bool IsFocused() const { return m_focused; }
    EventTarget* GetEventTarget() const { return m_target; }
    void SetEventTarget(EventTarget* target) { m_target = target; }
    int GetStackClass() const { return m_stackClass; }
    const std::string& GetName() const { return m_name; }
    const VTRect& GetRect() const { return m_rect; }

protected:
    virtual void OnPaintContent(VTRegion& region) {}
    virtual void OnPaintView(VTSurface* target, VTRegion& region) {}
    virtual void OnFocusChanged(bool focused) {}
    VTScreen* GetScreen() const { return m_screen; }

private:
    void ChangeRect(const VTRect& rect);

    bool m_focused = false;
    bool m_visible = false;
    bool m_optimize = true;
    int m_stackClass;
    VTScreen* m_screen;
    EventTarget* m_target;
    std::string m_name;
    VTRect m_rect;            // screen coordinates; sizes never negative
    VT_Mutex m_lock;          // guards the two regions below
    VTRegion m_contentDirty;  // view coordinates
    VTRegion m_paintRegion;   // screen coordinates
};

/// How log lines name a view that may be null.
inline const char* ViewName(const VTView* view) {
    return view != nullptr ? view->GetName().c_str() : "NULL";
}
