#include "EngineTest.h"

using namespace enginetest;

namespace {

class Frames : public ::testing::Test {
protected:
    // Runs until no update arrived for a while: the page has settled.
    bool Settle(View& view) {
        int seen = -1;
        gint64 quietSince = 0;
        return RunUntil([&] {
            if (view.damages != seen) {
                seen = view.damages;
                quietSince = g_get_monotonic_time();
            }
            return g_get_monotonic_time() - quietSince > G_USEC_PER_SEC / 2;
        });
    }

    Server server;
};

TEST_F(Frames, PaintsThePageIntoTheCallersContext) {
    server.Page("/red", Html("<div style='width:100px;height:100px;background:#ff0000'></div>"));
    View view;
    ASSERT_NE(view.get(), nullptr);
    EXPECT_EQ(view.Pixel(10, 10), 0xFFFFFFFFu) << "the background, before the first frame";
    ASSERT_TRUE(view.Load(server.Url("/red")));
    ASSERT_TRUE(RunUntil([&] { return view.Pixel(10, 10) == 0xFFFF0000u; }))
        << std::hex << view.Pixel(10, 10);
    EXPECT_EQ(view.Pixel(200, 200), 0xFFFFFFFFu);
}

TEST_F(Frames, AnUpdateReportsTheAreaThatChangedAndAnIdlePageNone) {
    server.Page("/box",
                Html("<div id='box' style='position:absolute;left:100px;top:100px;width:20px;height:20px;"
                     "background:#0000ff'></div>"));
    View view;
    ASSERT_TRUE(view.Load(server.Url("/box")));
    ASSERT_TRUE(RunUntil([&] { return view.Pixel(110, 110) == 0xFF0000FFu; }));
    ASSERT_TRUE(Settle(view));
    int before = view.damages;
    RunFor(1);
    EXPECT_EQ(view.damages, before) << "an idle page repaints nothing";

    view.areas.clear();
    ASSERT_TRUE(view.Eval("document.getElementById('box').style.background = '#00ff00'"));
    ASSERT_TRUE(RunUntil([&] { return view.Pixel(110, 110) == 0xFF00FF00u; }));
    ASSERT_FALSE(view.areas.empty());
    for (const auto& [x, y, width, height] : view.areas) {
        EXPECT_LE(x, 100);
        EXPECT_LE(y, 100);
        EXPECT_GE(x + width, 120);
        EXPECT_GE(y + height, 120);
        EXPECT_LT(width * height, kWidth * kHeight / 4) << "only around the box";
    }
}

TEST_F(Frames, ATransparentBackgroundShowsThroughWhereThePagePaintsNothing) {
    server.Page("/glass", Html("<div style='width:50px;height:50px;background:rgba(255,0,0,0.5)'></div>",
                               "<style>html,body{background:transparent}</style>"));
    View view(0x00000000);
    ASSERT_TRUE(view.Load(server.Url("/glass")));
    ASSERT_TRUE(RunUntil([&] { return (view.Pixel(10, 10) >> 24) != 0; }));
    uint32_t half = view.Pixel(10, 10);
    EXPECT_NEAR(static_cast<int>(half >> 24), 128, 2);
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 128, 2) << "premultiplied";
    EXPECT_EQ(view.Pixel(200, 200), 0u);
}

TEST_F(Frames, SeveralViewsShowTheirOwnPages) {
    server.Page("/red", Html("", "<style>body{background:#ff0000}</style>"));
    server.Page("/blue", Html("", "<style>body{background:#0000ff}</style>"));
    View red, blue(0xFFFFFFFF, 160, 120);
    ASSERT_TRUE(red.Load(server.Url("/red")));
    ASSERT_TRUE(blue.Load(server.Url("/blue")));
    EXPECT_TRUE(
        RunUntil([&] { return red.Pixel(300, 200) == 0xFFFF0000u && blue.Pixel(150, 110) == 0xFF0000FFu; }));
}

}  // namespace
