#include "EngineTest.h"

using namespace enginetest;

namespace {

TEST(Frames, PaintsThePageIntoTheCallersContext) {
    Server server;
    server.Page("/red", Html("<div style='width:100px;height:100px;background:#ff0000'></div>"));
    View view;
    ASSERT_NE(view.get(), nullptr);
    ASSERT_TRUE(view.Load(server.Url("/red")));
    ASSERT_TRUE(RunUntil([&] { return view.Pixel(10, 10) == 0xFFFF0000u; }))
        << std::hex << view.Pixel(10, 10);
    EXPECT_EQ(view.Pixel(200, 200), 0xFFFFFFFFu);
}

}  // namespace
