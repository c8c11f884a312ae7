#pragma once

/// A view tree bound to one display surface, the target of every paint, with the pointer's cursor view.

#include "display/VTViewTree.h"

class VTSurface;

class VTScreenRender {
public:
    virtual ~VTScreenRender() = default;
    /// Paints the screen now.
    virtual void Render() = 0;
};

class VTScreen : public VTViewTree, public VTScreenRender {
public:
    /// Borrows `surface`, which outlives the screen.
    explicit VTScreen(VTSurface* surface);
    ~VTScreen() override;

    VTSurface* GetSurface() const { return m_surface; }
    void Render() override;
    /// The cursor view appends itself as a topmost view; this only names it.
    void SetCursor(VTView* cursor);
    void ShowCursor();
    void HideCursor();
    void MoveCursor(int x, int y);
    /// Moves the cursor to the middle of the screen and answers where; leaves x and y alone without one.
    void CenterMouseCursor(int& x, int& y);
    /// Forgets the cursor view when it is the one removed.
    bool RemoveView(VTView* view) override;

protected:
    void BeginPaint() override;
    void EndPaint() override;
    void PaintView(VTView* view) override;
    bool OnBeforeMouseEvent(const VTEvent& event) override;
    bool AcceptsMouse(VTView* view) override;
    VTRect GetBounds() override { return m_bounds; }

private:
    VTSurface* m_surface;
    VTView* m_cursor = nullptr;
    VTRect m_bounds;
};
