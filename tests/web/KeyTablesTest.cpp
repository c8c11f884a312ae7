#include <gtest/gtest.h>

#include <string>

#include "web/KeyNameTable.h"
#include "web/VTEdgeScroller.h"
#include "web/VTPageKeyMapper.h"

namespace {

TEST(KeyNameTableTest, NamesAndCodesBothWays) {
    EXPECT_EQ(KeyNameToSymbol("HOME"), 0xF005);
    EXPECT_EQ(KeyNameToSymbol("home"), 0);
    EXPECT_EQ(KeyNameToSymbol("NONE"), 0);
    EXPECT_EQ(KeyNameToSymbol(nullptr), 0);
    EXPECT_EQ(KeyNameToSymbol("RETURN"), 0x0D);
    EXPECT_EQ(KeyNameToSymbol("ENTER"), 0x0D);
    EXPECT_EQ(KeyNameToSymbol("CUSTOM99"), 0xF563);
    EXPECT_EQ(KeyNameToSymbol("CURSOR_DOWN_RIGHT"), 0xF067);
    EXPECT_EQ(KeyNameToSymbol("DELETE"), 0x7F);
    EXPECT_EQ(KeyNameToSymbol("TILDE"), 0x7E);
    EXPECT_EQ(KeyNameToSymbol("DEAD_VOICED_SOUND"), 0xF40F);
    EXPECT_STREQ(KeySymbolToName(0x0D), "ENTER");
    EXPECT_STREQ(KeySymbolToName(0), "NONE");
    EXPECT_STREQ(KeySymbolToName(0xF068), "NULL");
    EXPECT_STREQ(KeySymbolToName(0xF100), "NULL");
    EXPECT_STREQ(KeySymbolToName(0xF240), "HYPER");
    EXPECT_STREQ(KeySymbolToName(0x41), "CAPITAL_A");
    EXPECT_STREQ(KeySymbolToName(0x61), "SMALL_A");
    EXPECT_STREQ(KeySymbolToName(0x30), "0");
    EXPECT_STREQ(KeySymbolToName(0x40), "AT");
    EXPECT_STREQ(KeySymbolToName(0x5B), "SQUARE_BRACKET_LEFT");
    EXPECT_STREQ(KeySymbolToName(0xF10C), "F12");
}

TEST(PageKeyMapperTest, MapsTheSystemsKeysToDomCodesAndTexts) {
    const struct {
        int key;
        bool mapped;
        int code;
        const char* text;
    } cases[] = {
        {'a', true, 65, "a"},
        {'A', true, 65, "A"},
        {'&', true, 54, "&"},
        {'~', true, 192, "~"},
        {'"', true, 222, "\""},
        {13, true, 13, "\r"},
        {1, true, 1, ""},
        {10, false, 0, nullptr},
        {127, true, 127, "\x7f"},
        {0xF048, true, 461, "\xc7\x8d"},
        {0xF051, true, 415, "\xc6\x9f"},
        {0xF042, true, 403, ""},
        {0xF101, true, 112, "p"},
        {0xF500, true, 890, "\x1b"},
        {0xF550, true, 461, "\xc7\x8d"},
        {0xF011, false, 0, nullptr},
        {0xF062, true, 27, "\x1b"},
    };
    for (const auto& c : cases) {
        VTEvent event;
        event.type = static_cast<int32_t>(VTEventType::KeyUp);
        event.key = c.key;
        webview_key_input_t record{};
        EXPECT_EQ(VTPageKeyMapper::Default()->MapKey(event, &record), c.mapped) << std::hex << c.key;
        if (c.mapped) {
            EXPECT_EQ(record.key_code, c.code) << std::hex << c.key;
            EXPECT_STREQ(record.text, c.text) << std::hex << c.key;
            EXPECT_EQ(record.pressed, 0);
        }
    }
}

TEST(PageKeyMapperTest, InputMethodCodesPassAndOtherKeysArePresses) {
    webview_key_input_t record{};
    MapIMEKey(WEBVIEW_IME_HOME, &record);
    EXPECT_EQ(record.key_code, WEBVIEW_IME_HOME);
    EXPECT_EQ(record.text, nullptr);
    EXPECT_EQ(record.pressed, 1);
    record = {};
    MapIMEKey(13, &record);
    EXPECT_EQ(record.key_code, 13);
    EXPECT_STREQ(record.text, "\r");
    EXPECT_EQ(record.pressed, 1);
    record = {};
    MapIMEText("héllo", &record);
    EXPECT_EQ(record.key_code, WEBVIEW_IME_INSERT);
    EXPECT_STREQ(record.text, "héllo");
}

TEST(EdgeScrollerTest, APushAgainstTheTopOrBottomBecomesAWheelStepAndOneAgainstASideStaysAMove) {
    const struct {
        bool vertical;
        int32_t direction;
        int32_t count;
        int32_t action;  // what the event is dispatched as
        int32_t vscroll;
    } kCases[] = {
        {true, -1, 1, static_cast<int32_t>(VTAction::Wheel), 1},
        {true, -1, 2, static_cast<int32_t>(VTAction::Wheel), 2},
        {true, -1, 3, static_cast<int32_t>(VTAction::Wheel), 2},
        {true, 1, 1, static_cast<int32_t>(VTAction::Wheel), -1},
        {true, 1, 5, static_cast<int32_t>(VTAction::Wheel), -2},
        {false, 1, 4, static_cast<int32_t>(VTAction::Move), 0},
    };
    VTEdgeScroller scroller;
    for (const auto& c : kCases) {
        VTEvent event{};
        event.type = static_cast<int32_t>(VTEventType::Pointer);
        event.action = static_cast<int32_t>(VTAction::Move);
        if (c.vertical) {
            scroller.OnMouseOverflowY(c.direction, c.count, event);
        } else {
            scroller.OnMouseOverflowX(c.direction, c.count, event);
        }
        EXPECT_EQ(event.action, c.action) << c.direction << " x" << c.count;
        EXPECT_EQ(event.vscroll, c.vscroll) << c.direction << " x" << c.count;
    }
}

}  // namespace
