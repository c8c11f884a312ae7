#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "device/VeltoAirPlayer.h"
#include "display/DFBInputHandler.h"
#include "display/KeyTranslation.h"

namespace {

class RecordingTarget : public EventTarget {
public:
    bool OnEvent(const VTEvent& event) override {
        events.push_back(event);
        return true;
    }
    std::vector<VTEvent> events;
};

class EdgeObserver : public MouseRangeObserver {
public:
    void OnMouseOverflowX(int32_t direction, int32_t count, VTEvent&) override {
        pushes.push_back({direction, count});
    }
    void OnMouseOverflowY(int32_t direction, int32_t count, VTEvent& event) override {
        pushes.push_back({direction * 10, count});
        event.action = static_cast<int32_t>(VTAction::Wheel);  // what the web application does
    }
    std::vector<std::pair<int32_t, int32_t>> pushes;
};

DFBEvent KeyEvent(DFBInputEventType type, int symbol, int id = DIKI_UNKNOWN, bool repeat = false) {
    DFBEvent event{};
    event.clazz = DFEC_INPUT;
    event.input.type = type;
    event.input.key_symbol = static_cast<DFBInputDeviceKeySymbol>(symbol);
    event.input.key_id = static_cast<DFBInputDeviceKeyIdentifier>(id);
    event.input.flags = repeat ? DIEF_REPEAT : DIEF_NONE;
    return event;
}

DFBEvent Motion(DFBInputDeviceAxisIdentifier axis, int value, bool relative = true) {
    DFBEvent event{};
    event.clazz = DFEC_INPUT;
    event.input.type = DIET_AXISMOTION;
    event.input.axis = axis;
    event.input.flags = relative ? DIEF_AXISREL : DIEF_AXISABS;
    (relative ? event.input.axisrel : event.input.axisabs) = value;
    return event;
}

DFBEvent Button(DFBInputEventType type, DFBInputDeviceButtonIdentifier button = DIBI_LEFT) {
    DFBEvent event{};
    event.clazz = DFEC_INPUT;
    event.input.type = type;
    event.input.button = button;
    return event;
}

TEST(KeyTranslationTest, MapsSymbolsToKeyCodesWithTheRemoteControlsRemapping) {
    const struct {
        int symbol;
        int code;
    } cases[] = {
        {'a', 'a'},          {0x20AC, 0xAC},          {DIKS_HOME, DIKS_HOME}, {0xF6AB, 0},
        {DIKS_F1, DIKS_RED}, {DIKS_ESCAPE, DIKS_F12}, {DIKS_F12, DIKS_EXIT},  {DIKS_F8, DIKS_BACK},
        {DIKS_F9, 0xF550},   {DIKS_BACKSPACE, 8},     {DIKS_F5, DIKS_F5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TranslateKeySymbol(c.symbol), c.code) << std::hex << c.symbol;
    }
    TranslateKeySymbol('5');
    EXPECT_EQ(GetAirPlayState(), '5');
}

class InputHandlerTest : public ::testing::Test {
protected:
    InputHandlerTest() : handler(DFBHandle<IDirectFBEventBuffer>(), &target) {}
    void Feed(std::initializer_list<DFBEvent> batch) {
        for (const DFBEvent& event : batch) {
            handler.OnInputEvent(&event);
        }
        handler.OnInputDone();
    }
    const VTEvent& Last() const { return target.events.back(); }

    RecordingTarget target;
    DFBInputHandler handler;
};

TEST_F(InputHandlerTest, KeysBecomeDownAndUpAndUnknownSymbolsAreDropped) {
    Feed({KeyEvent(DIET_KEYPRESS, DIKS_CURSOR_UP), KeyEvent(DIET_KEYRELEASE, DIKS_CURSOR_UP),
          KeyEvent(DIET_KEYPRESS, 0xF6AB)});
    ASSERT_EQ(target.events.size(), 2u);
    EXPECT_EQ(target.events[0].type, static_cast<int32_t>(VTEventType::KeyDown));
    EXPECT_EQ(target.events[0].key, DIKS_CURSOR_UP);
    EXPECT_EQ(target.events[1].type, static_cast<int32_t>(VTEventType::KeyUp));
}

TEST_F(InputHandlerTest, ABatchOfMovesDispatchesOnlyTheLastAndAPressDropsThemAll) {
    Feed({Motion(DIAI_X, 10), Motion(DIAI_Y, 20), Motion(DIAI_X, 5)});
    ASSERT_EQ(target.events.size(), 1u);
    EXPECT_EQ(Last().x, 15);
    EXPECT_EQ(Last().y, 20);
    EXPECT_EQ(Last().action, static_cast<int32_t>(VTAction::Move));

    Feed({Motion(DIAI_X, 1), Button(DIET_BUTTONPRESS, DIBI_RIGHT)});
    ASSERT_EQ(target.events.size(), 2u);
    EXPECT_EQ(Last().action, static_cast<int32_t>(VTAction::Press));
    EXPECT_EQ(Last().button, static_cast<int32_t>(VTButton::Right));
    EXPECT_EQ(Last().x, 16);

    Feed({Motion(DIAI_Z, 3)});
    EXPECT_EQ(Last().action, static_cast<int32_t>(VTAction::Wheel));
    EXPECT_EQ(Last().vscroll, -3);
}

TEST_F(InputHandlerTest, HugeRelativeMotionsStopAtTheEndOfTheRangeInsteadOfWrappingRound) {
    Feed({Motion(DIAI_X, INT32_MAX), Motion(DIAI_X, INT32_MAX), Motion(DIAI_Y, INT32_MIN),
          Motion(DIAI_Y, INT32_MIN)});
    EXPECT_EQ(Last().x, INT32_MAX);
    EXPECT_EQ(Last().y, -INT32_MAX);  // the unbounded range's edge
    Feed({Motion(DIAI_Z, INT32_MIN)});
    EXPECT_EQ(Last().vscroll, INT32_MAX);
    Feed({Motion(DIAI_X, -5)});
    EXPECT_EQ(Last().x, INT32_MAX - 5);
}

TEST_F(InputHandlerTest, ThePointerStaysInItsRangeAndCountsPushesAgainstAnEdge) {
    EdgeObserver observer;
    handler.SetMouseRange(MouseRange{0, 0, 1279, 719}, &observer);
    handler.SetMousePosition(0, 100);
    for (int i = 0; i < 3; ++i) {
        Feed({Motion(DIAI_X, -4)});
        EXPECT_EQ(Last().x, 0);
    }
    EXPECT_EQ(observer.pushes, (std::vector<std::pair<int32_t, int32_t>>{{-1, 1}, {-1, 2}, {-1, 3}}));
    Feed({Motion(DIAI_X, 5), Motion(DIAI_X, -10)});
    EXPECT_EQ(observer.pushes.back(), (std::pair<int32_t, int32_t>{-1, 1}));  // moving away reset the count

    // Pushes against the bottom that the observer turns into wheel events are dispatched at once.
    handler.SetMousePosition(10, 719);
    Feed({Motion(DIAI_Y, 9), Motion(DIAI_Y, 9)});
    EXPECT_EQ(target.events.size(), 6u);
    EXPECT_EQ(observer.pushes.back(), (std::pair<int32_t, int32_t>{10, 2}));

    handler.SetMouseRange(MouseRange{5, 5, 5, 5}, nullptr);  // empty: the range stays, the observer goes
    const size_t pushes = observer.pushes.size();
    Feed({Motion(DIAI_X, -100)});
    EXPECT_EQ(Last().x, 0);
    EXPECT_EQ(observer.pushes.size(), pushes);
}

TEST_F(InputHandlerTest, AGoneRangeObserverIsNeverCalled) {
    auto observer = std::make_unique<EdgeObserver>();
    handler.SetMouseRange(MouseRange{0, 0, 100, 100}, observer.get());
    handler.SetMousePosition(0, 0);
    observer.reset();
    Feed({Motion(DIAI_X, -5)});
    EXPECT_EQ(Last().x, 0);
}

TEST_F(InputHandlerTest, TheKeyCursorMovesFurtherWithEachRepeatAndEnterClicks) {
    handler.EnableKeyCursor(true);
    handler.SetMousePosition(100, 100);
    std::vector<int32_t> xs;
    for (bool repeat : {false, true, true}) {
        Feed({KeyEvent(DIET_KEYPRESS, DIKS_CURSOR_RIGHT, DIKI_UNKNOWN, repeat)});
        xs.push_back(Last().x);
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{105, 115, 130}));
    Feed({KeyEvent(DIET_KEYRELEASE, DIKS_CURSOR_RIGHT)});
    EXPECT_EQ(Last().type, static_cast<int32_t>(VTEventType::None));  // swallowed, dispatched empty

    // A press and its release in one batch still move the pointer.
    Feed({KeyEvent(DIET_KEYPRESS, DIKS_CURSOR_LEFT), KeyEvent(DIET_KEYRELEASE, DIKS_CURSOR_LEFT)});
    EXPECT_EQ(Last().action, static_cast<int32_t>(VTAction::Move));
    EXPECT_EQ(Last().x, 125);
    handler.SetMousePosition(130, 100);

    Feed({KeyEvent(DIET_KEYPRESS, DIKS_RETURN), KeyEvent(DIET_KEYRELEASE, DIKS_RETURN)});
    ASSERT_GE(target.events.size(), 2u);
    EXPECT_EQ(target.events[target.events.size() - 2].action, static_cast<int32_t>(VTAction::Press));
    EXPECT_EQ(Last().action, static_cast<int32_t>(VTAction::Release));
    EXPECT_EQ(Last().button, static_cast<int32_t>(VTButton::Left));
    EXPECT_EQ(Last().x, 130);

    Feed({KeyEvent(DIET_KEYPRESS, DIKS_CHANNEL_UP)});
    EXPECT_EQ(Last().vscroll, 5);

    handler.EnableKeyCursor(false);
    Feed({KeyEvent(DIET_KEYPRESS, DIKS_CURSOR_RIGHT)});
    EXPECT_EQ(Last().key, DIKS_CURSOR_RIGHT);
}

TEST_F(InputHandlerTest, TheRawCallbackMayConsumeAndNoTargetDropsEverything) {
    handler.SetDFBEventCallback([](const DFBEvent& event) { return event.input.key_symbol == DIKS_HOME; });
    Feed({KeyEvent(DIET_KEYPRESS, DIKS_HOME), KeyEvent(DIET_KEYPRESS, 'x')});
    ASSERT_EQ(target.events.size(), 1u);
    EXPECT_EQ(Last().key, 'x');
    handler.SetEventTarget(nullptr);
    Feed({KeyEvent(DIET_KEYPRESS, 'y')});
    EXPECT_EQ(target.events.size(), 1u);
}

TEST(TouchInputTest, ASlideWhilePressedScrollsOneStepPerThreshold) {
    setenv("VELTO_ENABLE_TOUCHEVENT", "1", 1);
    RecordingTarget target;
    DFBInputHandler handler(DFBHandle<IDirectFBEventBuffer>(), &target);
    unsetenv("VELTO_ENABLE_TOUCHEVENT");
    auto feed = [&](const DFBEvent& event) {
        handler.OnInputEvent(&event);
        handler.OnInputDone();
    };
    feed(Motion(DIAI_Y, 100, false));
    feed(Button(DIET_BUTTONPRESS));
    std::vector<int32_t> scrolls;
    for (int y = 110; y <= 160; y += 10) {
        feed(Motion(DIAI_Y, y, false));
        EXPECT_EQ(target.events.back().action, static_cast<int32_t>(VTAction::Wheel));
        scrolls.push_back(target.events.back().vscroll);
    }
    EXPECT_EQ(scrolls, (std::vector<int32_t>{0, 0, 1, 0, 0, 1}));
    feed(Motion(DIAI_X, 50, false));
    EXPECT_EQ(target.events.back().action, static_cast<int32_t>(VTAction::Move));

    // A slide across most of the range keeps its direction.
    feed(Button(DIET_BUTTONRELEASE));
    feed(Motion(DIAI_Y, -2000000000, false));
    feed(Button(DIET_BUTTONPRESS));
    feed(Motion(DIAI_Y, 2000000000, false));
    EXPECT_EQ(target.events.back().vscroll, 1);
    feed(Motion(DIAI_Y, -2000000000, false));
    EXPECT_EQ(target.events.back().vscroll, -1);
}

}  // namespace
