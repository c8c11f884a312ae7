#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "display/VTColorView.h"
#include "display/VTCursor.h"
#include "display/VTScreen.h"
#include "support/display/MemorySurface.h"

namespace {

using test::MemorySurface;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class CountingObserver : public VTViewTreeObserver {
public:
    void OnTreeDirty(VTViewTree*) override { ++count; }
    int count = 0;
};

// Records what reaches it and answers as told.
class RecordingTarget : public EventTarget {
public:
    explicit RecordingTarget(bool consume = false) : m_consume(consume) {}
    bool OnEvent(const VTEvent& event) override {
        events.push_back(event);
        return m_consume;
    }
    std::vector<VTEvent> events;

private:
    bool m_consume;
};

// A half-transparent window: it hides nothing and blends its surface over what lies beneath.
class GlassView : public VTWindow {
public:
    GlassView(VTScreen* screen, const VTRect& rect, uint32_t premultiplied)
        : VTWindow(screen, "glass", rect, std::make_unique<MemorySurface>(rect.w, rect.h, premultiplied), 1,
                   nullptr) {}
    bool IsOpaque() override { return false; }
    void OpaqueRegion(VTRegion& out) override { out.Clear(); }

protected:
    void CopyToTarget(VTSurface* target, int x, int y, const VTRect& source) override {
        Surface()->BlendTo(target, x, y, source);
    }
};

VTEvent Pointer(int x, int y, VTAction action, VTButton button = VTButton::None) {
    VTEvent event;
    event.type = static_cast<int32_t>(VTEventType::Pointer);
    event.x = x;
    event.y = y;
    event.action = static_cast<int32_t>(action);
    event.button = static_cast<int32_t>(button);
    return event;
}

VTEvent Key(int code) {
    VTEvent event;
    event.type = static_cast<int32_t>(VTEventType::KeyDown);
    event.key = code;
    return event;
}

class ViewTreeTest : public ::testing::Test {
protected:
    ViewTreeTest() : surface(200, 100, kBlack), screen(&surface) { screen.SetObserver(&observer); }

    std::unique_ptr<VTColorView> Color(const VTRect& rect, uint32_t argb, int stackClass = 1,
                                       EventTarget* target = nullptr) {
        auto view = std::make_unique<VTColorView>(&screen, rect, nullptr, stackClass, target);
        view->SetColor(argb);
        view->Show();
        return view;
    }
    void Render() {
        surface.TakeTouched();
        screen.Render();
    }

    MemorySurface surface;
    VTScreen screen;
    CountingObserver observer;
};

TEST_F(ViewTreeTest, PaintsTheClassesInOrderAndTheNewestOnTopOfItsClass) {
    auto top = Color({0, 0, 30, 30}, kRed, 0);
    auto normal = Color({10, 10, 30, 30}, kGreen, 1);
    auto newer = Color({20, 20, 30, 30}, kBlue, 1);
    auto bottom = Color({0, 0, 200, 100}, 0xFF808080u, 2);
    Render();
    EXPECT_EQ(surface.At(5, 5), kRed);
    EXPECT_EQ(surface.At(25, 25), kRed);   // the topmost class above all
    EXPECT_EQ(surface.At(35, 35), kBlue);  // the newer normal view above the older
    EXPECT_EQ(surface.At(15, 35), kGreen);
    EXPECT_EQ(surface.At(100, 80), 0xFF808080u);
    EXPECT_EQ(surface.flips, 1);

    newer->StackBottom(nullptr);
    Render();
    EXPECT_EQ(surface.At(35, 35), kGreen);
}

TEST_F(ViewTreeTest, RepaintsOnlyWhatChangedAndNeverFlipsWhenNothingDid) {
    auto bottom = Color({0, 0, 200, 100}, kBlue, 2);
    Render();
    const int flips = surface.flips;
    screen.Render();
    EXPECT_EQ(surface.flips, flips);

    auto spot = Color({50, 20, 10, 10}, kRed);
    Render();
    EXPECT_EQ(surface.TakeTouched().GetBounds(), VTRect(50, 20, 10, 10));
    EXPECT_EQ(surface.flips, flips + 1);

    spot->InvalidateRect(VTRect(2, 3, 4, 4));
    Render();
    EXPECT_EQ(surface.TakeTouched().GetBounds(), VTRect(52, 23, 4, 4));
    EXPECT_EQ(surface.At(0, 0), kBlue);  // the rest of the picture stays
}

TEST_F(ViewTreeTest, AnOpaqueViewSparesWhatItCoversAndAGlassViewBlends) {
    auto lower = Color({0, 0, 100, 100}, kGreen);
    auto cover = Color({0, 0, 100, 100}, kRed);
    Render();
    const int fills = surface.fills;
    lower->SetColor(kBlue);
    Render();
    EXPECT_EQ(surface.fills, fills);  // fully covered: nothing composed
    EXPECT_EQ(surface.At(50, 50), kRed);

    GlassView glass(&screen, VTRect(40, 40, 20, 20), 0x80000080u);  // half-transparent blue, premultiplied
    glass.Show();
    Render();
    const uint32_t pixel = surface.At(50, 50);
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 127, 2);  // red halved
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 128, 2);          // blue added
}

TEST_F(ViewTreeTest, HidingOrRemovingAViewRepaintsWhatItCovered) {
    auto back = Color({0, 0, 200, 100}, kBlue, 2);
    auto front = Color({20, 20, 40, 40}, kRed);
    Render();
    front->Hide();
    Render();
    EXPECT_EQ(surface.At(30, 30), kBlue);

    front->Show();
    Render();
    EXPECT_EQ(surface.At(30, 30), kRed);
    front.reset();
    Render();
    EXPECT_EQ(surface.At(30, 30), kBlue);
}

TEST_F(ViewTreeTest, AHiddenViewOnlyRecordsItsChange) {
    auto view = Color({0, 0, 10, 10}, kRed);
    Render();
    view->Hide();
    Render();
    const int dirty = observer.count;
    view->SetColor(kGreen);
    EXPECT_EQ(observer.count, dirty);
    view->Show();
    Render();
    EXPECT_EQ(surface.At(5, 5), kGreen);
}

TEST_F(ViewTreeTest, PointerEventsGoTopFirstInViewCoordinatesAndALeftPressFocuses) {
    RecordingTarget lowerTarget;
    RecordingTarget upperTarget;
    RecordingTarget topmostTarget(true);
    VTView lower(&screen, "lower", 0, 0, 100, 100, 1, &lowerTarget);
    VTView upper(&screen, "upper", 50, 50, 100, 50, 1, &upperTarget);
    VTView topmost(&screen, "topmost", 0, 0, 200, 100, 0, &topmostTarget);
    for (VTView* view : {&lower, &upper, &topmost}) {
        view->Show();
    }

    EXPECT_FALSE(screen.OnEvent(Pointer(60, 70, VTAction::Press, VTButton::Right)));
    ASSERT_EQ(upperTarget.events.size(), 1u);
    ASSERT_EQ(lowerTarget.events.size(), 1u);
    EXPECT_EQ(upperTarget.events[0].x, 10);
    EXPECT_EQ(upperTarget.events[0].y, 20);
    EXPECT_EQ(lowerTarget.events[0].x, 60);
    EXPECT_TRUE(topmostTarget.events.empty());
    EXPECT_EQ(screen.GetFocusedView(), nullptr);  // a right press doesn't focus

    screen.OnEvent(Pointer(10, 10, VTAction::Press, VTButton::Left));
    EXPECT_EQ(screen.GetFocusedView(), &lower);
    EXPECT_TRUE(lower.IsFocused());

    EXPECT_FALSE(screen.OnEvent(Key('a')));  // forwarded, but the tree never claims a key
    EXPECT_EQ(lowerTarget.events.back().key, 'a');
}

TEST_F(ViewTreeTest, FocusBelongsToTheNormalClassAndLeavesWithTheView) {
    RecordingTarget target(true);
    auto normal = std::make_unique<VTView>(&screen, "normal", 0, 0, 10, 10, 1, &target);
    VTView topmost(&screen, "topmost", 0, 0, 10, 10, 0, nullptr);
    EXPECT_FALSE(screen.FocusView(&topmost));
    EXPECT_TRUE(screen.FocusView(normal.get()));
    EXPECT_TRUE(screen.FocusView(normal.get()));
    normal.reset();
    EXPECT_EQ(screen.GetFocusedView(), nullptr);
    EXPECT_FALSE(screen.OnEvent(Key('b')));
}

TEST_F(ViewTreeTest, RefusesBadClassesTwiceAddedViewsAndStrangersToTheClass) {
    VTView view(&screen, "", 0, 0, -5, 10, 7, nullptr);
    EXPECT_EQ(view.GetStackClass(), 1);
    EXPECT_EQ(view.GetRect().w, 0);
    EXPECT_EQ(view.GetName().rfind("0x", 0), 0u);  // named by its address
    EXPECT_FALSE(screen.AppendView(&view, 1));
    EXPECT_FALSE(screen.AppendView(&view, 3));
    VTView topmost(&screen, "t", 0, 0, 1, 1, 0, nullptr);
    EXPECT_FALSE(screen.StackBottom(&view, &topmost));
}

TEST_F(ViewTreeTest, RefusesToStackAViewAgainstItselfAndKeepsTheOrder) {
    auto lower = Color({0, 0, 50, 50}, kGreen);
    auto upper = Color({0, 0, 50, 50}, kBlue);
    Render();
    const int dirty = observer.count;
    EXPECT_FALSE(screen.StackTop(upper.get(), upper.get()));
    EXPECT_FALSE(screen.StackBottom(upper.get(), upper.get()));
    EXPECT_FALSE(screen.StackBottom(lower.get(), lower.get()));
    EXPECT_EQ(observer.count, dirty);
    upper->StackBottom(lower.get());
    Render();
    EXPECT_EQ(surface.At(10, 10), kGreen);
}

TEST_F(ViewTreeTest, TheCursorFollowsThePointerHidesNothingAndMayGoFirst) {
    auto back = Color({0, 0, 200, 100}, kBlue, 2);
    auto cursor = std::make_unique<VTCursor>(&screen, nullptr, 0, 0);
    cursor->Resize(VTRect(0, 0, 10, 10));
    screen.SetCursor(cursor.get());
    screen.ShowCursor();
    screen.OnEvent(Pointer(100, 50, VTAction::Move));
    EXPECT_EQ(cursor->GetRect(), VTRect(100, 50, 10, 10));
    Render();
    EXPECT_EQ(surface.At(100, 50), kRed);   // the frame of a cursor without an image
    EXPECT_EQ(surface.At(105, 55), kBlue);  // inside the frame, what lies beneath
    int x = 0, y = 0;
    screen.CenterMouseCursor(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);

    cursor.reset();
    screen.OnEvent(Pointer(10, 10, VTAction::Move));  // the screen has forgotten it
    x = y = -1;
    screen.CenterMouseCursor(x, y);
    EXPECT_EQ(x, -1);
}

TEST_F(ViewTreeTest, AWindowRepaintsTheBoundsOfItsChangeIntoItsOwnSurface) {
    class Probe : public VTWindow {
    public:
        Probe(VTScreen* screen)
            : VTWindow(screen, "probe", VTRect(10, 10, 100, 50), std::make_unique<MemorySurface>(100, 50), 1,
                       nullptr) {}
        std::vector<VTRect> painted;

    protected:
        void PaintContent(VTSurface* surface, const VTRect& rect) override {
            painted.push_back(rect);
            surface->FillRect(rect, 0, 255, 0, 255);
        }
    };
    Probe probe(&screen);
    probe.Show();
    Render();
    ASSERT_EQ(probe.painted.size(), 1u);
    EXPECT_EQ(probe.painted[0], VTRect(0, 0, 100, 50));
    EXPECT_EQ(surface.At(10, 10), kGreen);

    probe.InvalidateRect(VTRect(0, 0, 5, 5));
    probe.InvalidateRect(VTRect(90, 40, 5, 5));
    Render();
    ASSERT_EQ(probe.painted.size(), 2u);
    EXPECT_EQ(probe.painted[1], VTRect(0, 0, 95, 45));
}

}  // namespace
