// gfxaccel loaded by DirectFB on the board: each case is drawn with the driver and with DirectFB's software
// renderer alone, and the two pictures must agree while the board's counters show what the engine did.
#include <gtest/gtest.h>

#include "BoardHarness.h"

namespace board_test {
namespace {

[[maybe_unused]] const bool kPrivateTmp = (EnterPrivateTmp(), true);

struct Drawn {
    Picture picture;
    int64_t fills = -1;  // done by the engine while the case acted
    int64_t blits = -1;
    std::string out;  // the program's standard output, where the driver's lines go
};

// Runs a case of the drawing client to "ready": the counters are taken before and after its act alone.
Drawn Draw(const std::string& name, bool hardware) {
    Drawn drawn;
    BoardProcess board(
        {TestProgram("board_drawing_client"), name},
        hardware ? std::vector<std::string>{} : std::vector<std::string>{"DFBARGS=no-hardware"});
    EXPECT_TRUE(board.WaitForOutput("base")) << name << ": " << board.err();
    const int64_t fills = Stat("fills"), blits = Stat("blits");
    EXPECT_EQ(Verb({"key", "OK"}).status, 0);
    EXPECT_TRUE(board.WaitForOutput("ready")) << name << ": " << board.err();
    drawn.fills = Stat("fills") - fills;
    drawn.blits = Stat("blits") - blits;
    drawn.picture = Screenshot();
    EXPECT_EQ(Verb({"key", "EXIT"}).status, 0);
    EXPECT_EQ(board.Wait(), 0) << name << ": " << board.err();
    drawn.out = board.out();
    return drawn;
}

struct Case {
    const char* name;
    int64_t fills;  // by the engine, with the driver
    int64_t blits;
    const char* line;  // the driver's line in the program's output, or null
};

// What the engine must do, and what it must leave to software because it would draw it wrongly.
constexpr Case kCases[] = {
    {"scene", 2, 2, nullptr},
    {"blended-blit", 0, 0, nullptr},
    {"rgb16-source", 0, 0, nullptr},
    {"identity-matrix", 1, 1, nullptr},   // rectangles reach past the panel unclipped
    {"scaled-fill", 1, 0, nullptr},       // DirectFB scales the rectangle before the driver sees it
    {"rewritten-source", 0, 2, nullptr},  // the second blit follows a flush of the texture cache
    {"rgb16-destination", 0, 0, "Color format [2099201],solfware draw!!!"},
    {"blended-fill", 0, 0, nullptr},
    {"system-source", 0, 0, nullptr},  // DirectFB draws it without asking the driver
};

TEST(GfxAccel, DrawsWhatDirectFBDrawsAloneAndLeavesTheRestToIt) {
    for (const Case& c : kCases) {
        const Drawn accelerated = Draw(c.name, true);
        EXPECT_EQ(accelerated.fills, c.fills) << c.name;
        EXPECT_EQ(accelerated.blits, c.blits) << c.name;
        if (c.line != nullptr) {
            EXPECT_NE(accelerated.out.find(c.line), std::string::npos) << c.name << ": " << accelerated.out;
        }
        const Drawn software = Draw(c.name, false);
        EXPECT_EQ(software.fills, 0) << c.name;
        EXPECT_EQ(software.blits, 0) << c.name;
        ASSERT_EQ(accelerated.picture.width, 1280) << c.name;
        EXPECT_TRUE(accelerated.picture.pixels == software.picture.pixels) << c.name;
    }
}

}  // namespace
}  // namespace board_test
