// The display on the board: a view tree in each screen mode, driven by keys and clicks, checked by pixels.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "BoardHarness.h"
#include "support/Wait.h"

namespace board_test {
namespace {

[[maybe_unused]] const bool kPrivateTmp = (EnterPrivateTmp(), true);

constexpr uint32_t kGrey = 0x202020, kRed = 0xFF0000, kGreen = 0x00FF00, kBlack = 0, kWhite = 0xFFFFFF;
// White at half alpha blended over the grey gives 0x8f and leaves the layer three quarters opaque (DirectFB
// blends the alpha channel with the same factors); the board then shows it over the black video plane.
constexpr uint32_t kGlass = 0x6b6b6b;

struct Spot {
    int x, y;
    uint32_t rgb;
};

void ExpectSpots(const Picture& picture, std::initializer_list<Spot> spots, const std::string& mode) {
    ASSERT_EQ(picture.width, 1280) << mode;
    for (const Spot& spot : spots) {
        EXPECT_EQ(picture.At(spot.x, spot.y), spot.rgb) << mode << " at " << spot.x << "," << spot.y;
    }
}

bool Near(uint32_t rgb, uint32_t want, int slack) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((rgb >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) >
            slack) {
            return false;
        }
    }
    return true;
}

struct ScreenMode {
    std::string name;
    std::vector<std::string> env;
};

void PrintTo(const ScreenMode& mode, std::ostream* out) {
    *out << mode.name;
}

// In window mode DirectFB's window stack carries a window's flip to the layer on its own time, a region at
// a time: wait until the picture shows every spot, and answer the last one taken.
Picture ScreenshotShowing(std::initializer_list<Spot> spots) {
    Picture picture;
    test::WaitFor([&] {
        picture = Screenshot();
        return picture.width == 1280 && std::all_of(spots.begin(), spots.end(), [&](const Spot& spot) {
                   return picture.At(spot.x, spot.y) == spot.rgb;
               });
    });
    return picture;
}

class ScreenOnBoard : public ::testing::TestWithParam<ScreenMode> {};

TEST_P(ScreenOnBoard, StacksBlendsPunchesHolesAndRepaintsOnlyWhatChanged) {
    const std::string& mode = GetParam().name;
    BoardProcess board({TestProgram("display_scene_client")}, GetParam().env);
    ASSERT_TRUE(board.WaitForOutput("ready\n")) << board.err();

    ASSERT_EQ(Verb({"key", "RED"}).status, 0);
    EXPECT_TRUE(board.WaitForOutput("key 61506\n"))
        << board.out();  // DirectFB's RED reaches the focused view

    ASSERT_EQ(Verb({"move", "950", "450"}).status, 0);
    ASSERT_TRUE(board.WaitForOutput("rendered 1\n")) << board.out();
    const std::initializer_list<Spot> sceneSpots = {
        {50, 50, kGrey},     // the bottom view
        {150, 150, kRed},    // an older view of the normal class
        {350, 250, kGreen},  // the newer one above it
        {590, 390, kGreen},  //
        {800, 500, kBlack},  // a transparent hole down to the empty video plane
        {960, 455, kWhite},  // the arrow's body, where the pointer went
        {950, 450, kGrey},   // its hot spot lies on a transparent pixel
    };
    const Picture scene = ScreenshotShowing(sceneSpots);
    ExpectSpots(scene, sceneSpots, mode);
    EXPECT_TRUE(Near(scene.At(800, 200), kGlass, 3)) << mode << std::hex << " glass " << scene.At(800, 200);
    EXPECT_GT(Stat("fills"), 0) << mode;
    EXPECT_GT(Stat("blits"), 0) << mode;

    // Nothing to repaint: no flip.
    const int64_t flips = Stat("flips");
    ASSERT_EQ(Verb({"key", "a"}).status, 0);
    ASSERT_TRUE(board.WaitForOutput("key 97\n")) << board.out();
    EXPECT_EQ(Stat("flips"), flips) << mode;

    // A click turns the green view transparent; the rest of the picture stays as it was.
    ASSERT_EQ(Verb({"click", "450", "350"}).status, 0);
    ASSERT_TRUE(board.WaitForOutput("clicked 150 150\n")) << board.out();
    ASSERT_TRUE(board.WaitForOutput("rendered 2\n")) << board.out();
    const std::initializer_list<Spot> clickedSpots = {
        {450, 350, kBlack}, {150, 150, kRed}, {50, 50, kGrey}, {800, 500, kBlack}};
    const Picture clicked = ScreenshotShowing(clickedSpots);
    ExpectSpots(clicked, clickedSpots, mode);
    EXPECT_TRUE(Near(clicked.At(800, 200), kGlass, 3)) << mode;

    ASSERT_EQ(Verb({"key", "EXIT"}).status, 0);
    EXPECT_EQ(board.Wait(), 0) << board.Ending();
}

// Releasing DirectFB's event buffer joins the thread that feeds its descriptor; with the socket full that
// thread is blocked, and the release must not wait for it for ever.
TEST(ScreenInput, EndsPromptlyWithHundredsOfEventsUnread) {
    BoardProcess board({TestProgram("display_scene_client")});
    ASSERT_TRUE(board.WaitForOutput("ready\n")) << board.err();
    ASSERT_EQ(Verb({"key", "s"}).status, 0);
    const std::vector<std::string> keys(200, "a");
    std::vector<std::string> verb = {"key"};
    verb.insert(verb.end(), keys.begin(), keys.end());
    // Taken, or lost because all the way to the board the program's input is full.
    const auto press = [&] {
        const Result pressed = Verb(verb);
        return pressed.status == 0 || pressed.err.find("takes no more input") != std::string::npos
                   ? testing::AssertionSuccess()
                   : testing::AssertionFailure() << pressed.err;
    };
    while (board.out().find("backlog") == std::string::npos) {
        ASSERT_TRUE(press());
        board.WaitForOutput("backlog\n", std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(press());  // and more than DirectFB's socket holds
    board.Signal(SIGTERM);
    EXPECT_EQ(board.Wait(), 0) << board.Ending();
}

INSTANTIATE_TEST_SUITE_P(
    ScreenModes, ScreenOnBoard,
    ::testing::Values(ScreenMode{"Window", {}}, ScreenMode{"Layer", {"VELTO_DFB_WINDOW=0"}},
                      ScreenMode{"Primary", {"VELTO_DFB_WINDOW=0", "VELTO_DFB_LAYER=-1"}},
                      // the layer resized, which needs the administrative level
                      ScreenMode{"ResizedLayer", {"VELTO_DFB_WINDOW=0", "VELTO_DFB_SIZE=1024x600"}}),
    [](const ::testing::TestParamInfo<ScreenMode>& info) { return info.param.name; });

}  // namespace
}  // namespace board_test
